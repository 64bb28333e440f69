#include "dataset/publisher_dictionary.h"

#include <utility>

#include "common/book_record.h"
#include "dataset/dictionary_file.h"

namespace orvel {

namespace {

// Where the publisher code starts in the code of field 1, for ISBNs of the
// Japanese group only: after "9784" in an ISBN-13, after the group digit "4"
// in an ISBN-10 (also inside an 18-character combined code). A JAN code of
// another article (49..., 13 characters) or an ISBN of another group has no
// publisher code, though its digits may match one.
std::optional<std::size_t> PublisherCodeStart(std::string_view code) {
  if (code.starts_with("9784")) return 4;
  if (code.starts_with("4") && code.size() != 13 && code.size() != 26) return 1;
  return std::nullopt;
}

}  // namespace

std::optional<PublisherEntry> FindPublisherEntry(std::string_view dictionary_text,
                                                 std::string_view code) {
  std::optional<std::size_t> start = PublisherCodeStart(code);
  if (!start) return std::nullopt;
  for (std::size_t length = kShortestPublisherCode; length <= kLongestPublisherCode;
       ++length) {
    const std::string_view candidate = code.substr(*start, length);
    const Text key = "|" + Text(candidate) + "|";
    const std::size_t found = FindDictionaryKey(dictionary_text, key);
    if (found == kNotFound) continue;
    // The value as DictionaryValue takes it, from the occurrence found.
    return PublisherEntry{found, candidate.size(),
                          *DictionaryValue(dictionary_text.substr(found), key)};
  }
  return std::nullopt;
}

std::optional<Text> LookUpPublisherName(std::string_view dictionary_text,
                                        std::string_view code) {
  std::optional<PublisherEntry> entry = FindPublisherEntry(dictionary_text, code);
  if (!entry) return std::nullopt;
  return std::move(entry->name);
}

// The dictionary lives for this one look-up.
void LookUpPublisher(Platform& platform, const Text& work_folder) {
  Text dictionary_text;
  LoadDictionaryText(platform, work_folder + "PubDB.dat", &dictionary_text);
  if (std::optional<Text> name =
          LookUpPublisherName(dictionary_text, BaseField(Field::kCode))) {
    BaseField(Field::kPublisher) = *name;
  }
}

}  // namespace orvel
