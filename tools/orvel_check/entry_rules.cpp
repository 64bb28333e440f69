/*
 * Holds the per-entry rules that each dictionary's line checks call. Each rule adds a finding
 * through CheckedDictionary::Add when it is broken. The key rules also return whether later checks
 * of the line make sense. AddShadowed uses LineAt to find the earlier line that a match falls in.
 */
#include "tools/orvel_check/entry_rules.h"

#include <optional>

#include "dataset/dictionary_form.h"
#include "text/text.h"
#include "tools/orvel_check/encoding.h"

namespace orvel::check {

namespace {

constexpr std::string_view kSeparator = "|";
constexpr std::string_view kIdeographicSpace = "\x81\x40";

// Blanks as a reader of the catalogue sees them: bytes up to 0x20 and the
// ideographic space.
BlankSide BlanksAround(std::string_view value) {
  if (value.empty()) return BlankSide::kNone;
  const bool start =
      static_cast<unsigned char>(value.front()) <= 0x20 || value.starts_with(kIdeographicSpace);
  // The end test needs a boundary check: if a lead byte comes just before, the 0x81 is that
  // character's second byte and the value ends in a one-byte character, not a space.
  const bool end = static_cast<unsigned char>(value.back()) <= 0x20 ||
                   (value.ends_with(kIdeographicSpace) &&
                    IsCharacterBoundary(value, value.size() - kIdeographicSpace.size()));
  if (start && end) return BlankSide::kBoth;
  if (start) return BlankSide::kStart;
  if (end) return BlankSide::kEnd;
  return BlankSide::kNone;
}

}  // namespace

bool CheckKeyClosed(CheckedDictionary& dictionary, const Line& line,
                    const std::vector<std::size_t>& separators, std::size_t key_separators) {
  // Separators count from 0 and the opening one is index 0, so the closing one is index
  // key_separators: with key_separators 1, "|a|b" passes and "|a" adds a finding whose key is
  // "|a".
  if (separators.size() > key_separators) return true;
  dictionary.Add(line, kUnformableKey, {.key = line.text.substr(separators.front())});
  return false;
}

bool CheckKeyForm(CheckedDictionary& dictionary, const Line& line, std::string_view key,
                  bool label) {
  const Text form = DictionaryForm(key);
  // A key already in its dictionary form passes; otherwise the finding carries both.
  if (form == key) return true;
  dictionary.Add(line, kKeyForm, {.label = label, .key = key, .form = form});
  return false;
}

void AddShadowed(CheckedDictionary& dictionary, const Line& line, std::string_view enclosed_key,
                 std::size_t found, const LookUpResult& gives) {
  const Line& winner = dictionary.LineAt(found);
  // start and last are the first and last bytes of the match within the winning line.
  const std::size_t start = found - winner.offset;
  const std::size_t last = start + enclosed_key.size() - 1;
  // A "|" of the key that is the second byte of a character there.
  std::optional<std::string_view> split_character;
  // A match that starts or ends on the second byte of a two-byte character has that byte as its
  // "|"; the two bytes of that character are shown, the start checked first.
  if (!IsCharacterBoundary(winner.text, start)) {
    split_character = winner.text.substr(start - 1, 2);
  } else if (!IsCharacterBoundary(winner.text, last)) {
    split_character = winner.text.substr(last - 1, 2);
  }
  // is_line_key holds when the match begins at the winner's first "|", where the winner's own key
  // begins.
  dictionary.Add(line, kShadowedKey,
                 {.key = enclosed_key,
                  .line = winner.number,
                  .is_line_key = FindCharacter(winner.text, kSeparator) == start,
                  .split_character = split_character,
                  .gives = gives});
}

void CheckValue(CheckedDictionary& dictionary, const Line& line, std::size_t cell,
                std::string_view value) {
  const BlankSide blanks = BlanksAround(value);
  if (blanks != BlankSide::kNone) {
    dictionary.Add(
        line, kBlankAroundValue,
        {.dictionary = dictionary.kind(), .cell = cell, .value = value, .blanks = blanks});
  }
  // The author dictionary is exempt from this rule.
  if (dictionary.kind() != DictionaryKind::kAuthor &&
      FindCharacter(value, kSeparator) != kNotFound) {
    dictionary.Add(line, kSeparatorInValue,
                   {.dictionary = dictionary.kind(), .cell = cell, .value = value});
  }
}

}  // namespace orvel::check
