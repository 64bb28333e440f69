// The publisher dictionary "PubDB.dat": the publisher's name by the
// publisher code inside the book's ISBN.
#ifndef ORVEL_DATASET_PUBLISHER_DICTIONARY_H_
#define ORVEL_DATASET_PUBLISHER_DICTIONARY_H_

#include <cstddef>
#include <optional>
#include <string_view>

#include "text/text.h"

namespace orvel {

class Platform;
class RecordObserver;

inline constexpr std::size_t kShortestPublisherCode = 2;
inline constexpr std::size_t kLongestPublisherCode = 6;

// Sets the publisher field from the publisher code in the code field,
// through "PubDB.dat" of the work folder ("|code|name" lines; the shortest
// code found wins). Only Japanese ISBNs are looked up. A file that exists but
// cannot be read raises a RunError. `observer` is told of the look-up of a
// code that has a publisher code, found or not.
void LookUpPublisher(Platform& platform, const Text& work_folder,
                     RecordObserver* observer = nullptr);

// The publisher name that a dictionary text gives for a code as the code
// list holds it; std::nullopt when the code has no publisher code or none
// of its lengths is found.
std::optional<Text> LookUpPublisherName(std::string_view dictionary_text,
                                        std::string_view code);

// The same look-up, with where its key was found: the first occurrence of
// "|" + the winning code + "|", the code's length and the name after it.
struct PublisherEntry {
  std::size_t key_position;
  std::size_t code_length;
  Text name;
};
std::optional<PublisherEntry> FindPublisherEntry(std::string_view dictionary_text,
                                                 std::string_view code);

// The publisher code of the ISBN in `code` (as the code list holds it) by the
// ranges of registration group 4: "00" to "19" have two digits, "200" to
// "699" three, "7000" to "8499" four, "85000" to "89999" five and "900000"
// to "949999" six. std::nullopt for a code the look-up takes no publisher
// code from, and for seven-digit codes, which it never tries.
std::optional<Text> PublisherCodeOfRange(std::string_view code);

}  // namespace orvel

#endif  // ORVEL_DATASET_PUBLISHER_DICTIONARY_H_
