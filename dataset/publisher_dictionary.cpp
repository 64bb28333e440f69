#include "dataset/publisher_dictionary.h"

#include <utility>

#include "common/book_record.h"
#include "common/record_observer.h"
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

// The registrant ranges of group 4, each of its code's length.
struct PublisherCodeRange {
  std::string_view lowest;
  std::string_view highest;
};
constexpr PublisherCodeRange kPublisherCodeRanges[] = {
    {"00", "19"}, {"200", "699"}, {"7000", "8499"}, {"85000", "89999"}, {"900000", "949999"},
};

bool IsAsciiDigits(std::string_view text) {
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

}  // namespace

std::optional<Text> PublisherCodeOfRange(std::string_view code) {
  const std::optional<std::size_t> start = PublisherCodeStart(code);
  if (!start) return std::nullopt;
  for (const PublisherCodeRange& range : kPublisherCodeRanges) {
    const std::string_view candidate = code.substr(*start, range.lowest.size());
    if (candidate.size() < range.lowest.size() || !IsAsciiDigits(candidate)) return std::nullopt;
    // Digits of one length compare as numbers do.
    if (candidate >= range.lowest && candidate <= range.highest) return Text(candidate);
  }
  return std::nullopt;
}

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
void LookUpPublisher(Platform& platform, const Text& work_folder, RecordObserver* observer) {
  Text dictionary_text;
  LoadDictionaryText(platform, work_folder + "PubDB.dat", &dictionary_text);
  const Text& code = BaseField(Field::kCode);
  std::optional<PublisherEntry> entry = FindPublisherEntry(dictionary_text, code);
  if (observer != nullptr && PublisherCodeStart(code)) {
    const Text key =
        entry ? dictionary_text.substr(entry->key_position, entry->code_length + 2) : Text();
    observer->LookedUp({.file = DictionaryFile::kPublisher,
                        .text = dictionary_text,
                        .key = key,
                        .found = entry ? entry->key_position : kNotFound,
                        .name = code});
  }
  if (entry) BaseField(Field::kPublisher) = std::move(entry->name);
}

}  // namespace orvel
