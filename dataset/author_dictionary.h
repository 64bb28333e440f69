// The author dictionary "AuthDB.dat" of the work folder and the contributor
// fields (6 to 10 and 64) that it feeds.
#ifndef ORVEL_DATASET_AUTHOR_DICTIONARY_H_
#define ORVEL_DATASET_AUTHOR_DICTIONARY_H_

#include <cstddef>
#include <optional>
#include <string_view>

#include "text/text.h"

namespace orvel {

class Platform;
class RecordObserver;

// Replaces the author dictionary by the lines of "AuthDB.dat"; empty and
// false when the file is missing. A file that exists but cannot be read
// raises a RunError.
bool LoadAuthDB(Platform& platform, const Text& work_folder);

// Releases the author dictionary. Always true.
bool FreeAuthDB();

// Writes `contributors` (names with their role suffixes, as the credit
// classifier gives them) into fields 6 to 10 and 64, through the author
// dictionary. Always true. `observer` is told of each contributor as a step
// with its look-up, also when the dictionary is missing or empty (the key
// then is not found).
bool StoreContributors(const TextList& contributors, bool fill_first, bool fill_second,
                       bool append_further, std::string_view prefix,
                       RecordObserver* observer = nullptr);

// "|" + the dictionary form of a contributor's name + "|": what the look-up
// searches for.
Text AuthorKey(std::string_view name);

// What a dictionary text gives for a contributor's name: the cells after the
// first occurrence of "|" + dictionary form + "|", wherever it stands.
struct AuthorEntry {
  std::size_t key_position;  // where the enclosed key was found
  Text name;
  Text second_text;
  Text third_text;
};
std::optional<AuthorEntry> LookUpAuthor(std::string_view dictionary_text,
                                        std::string_view name);

}  // namespace orvel

#endif  // ORVEL_DATASET_AUTHOR_DICTIONARY_H_
