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

inline constexpr std::size_t kShortestPublisherCode = 2;
inline constexpr std::size_t kLongestPublisherCode = 6;

// Sets the publisher field from the publisher code in the code field,
// through "PubDB.dat" of the work folder ("|code|name" lines; the shortest
// code found wins). Only Japanese ISBNs are looked up. A file that exists but
// cannot be read raises a RunError.
void LookUpPublisher(Platform& platform, const Text& work_folder);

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

}  // namespace orvel

#endif  // ORVEL_DATASET_PUBLISHER_DICTIONARY_H_
