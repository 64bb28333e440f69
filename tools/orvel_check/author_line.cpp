// The author dictionary's lines: an entry runs from its key to the first
// "|" CR LF after it, so a line must end with a "|" of its own.
#include <optional>

#include "dataset/author_dictionary.h"
#include "text/message_text.h"
#include "text/text.h"
#include "tools/orvel_check/entry_rules.h"
#include "tools/orvel_check/line_rules.h"

namespace orvel::check {

namespace {

constexpr std::string_view kSeparator = "|";
constexpr std::size_t kAuthorLineSeparators = 5;

LookUpResult Gives(const AuthorEntry& entry) {
  return {.dictionary = DictionaryKind::kAuthor,
          .name = entry.name,
          .second_text = entry.second_text,
          .third_text = entry.third_text};
}

// A line without an end of its own: where the entry that the look-up finds
// here ends instead.
void AddUnclosed(CheckedDictionary& dictionary, const Line& line, std::string_view key,
                 std::size_t own, const std::optional<AuthorEntry>& entry, bool key_only) {
  UnclosedLineFacts facts{.key_only = key_only, .key = key};
  if (entry) {
    facts.found_here = Gives(*entry);
    // The look-up takes the text up to the first "|" CR LF after the key.
    const std::size_t end = FindBytes(dictionary.text(), "|\r\n", own + key.size() + 2);
    if (end != kNotFound) {
      const Line& end_line = dictionary.LineAt(end);
      if (end_line.number == line.number) {
        facts.ends_on_second_byte_of = line.text.substr(line.text.size() - 2);
      } else {
        facts.end_line = end_line.number;
      }
    }
  }
  dictionary.Add(line, kUnclosedLine, facts);
}

}  // namespace

void CheckAuthorLine(CheckedDictionary& dictionary, const Line& line, const LineCells& split) {
  const std::vector<std::size_t>& separators = split.separators;
  if (!CheckKeyClosed(dictionary, line, separators, 1)) return;
  const std::string_view key = split.cells[0];
  const std::size_t own = line.offset + separators.front();
  const bool closed = separators.back() + 1 == line.text.size();

  // The end of an entry is the first "|" CR LF after its key: a line that
  // ends with the "|" closing its key has none of its own either.
  const bool key_only = closed && separators.size() == 2;
  const bool unclosed = !closed || key_only;

  std::optional<AuthorEntry> entry;
  if (CheckKeyForm(dictionary, line, key, false) &&
      (unclosed || dictionary.MayStandEarlier(Cat({kSeparator, key, kSeparator}), own))) {
    // The key is its own dictionary form, so looking it up as a name
    // searches exactly for this line's "|" key "|"; the line holds it, so
    // the look-up finds it here or earlier.
    entry = LookUpAuthor(dictionary.text(), key);
    if (entry && entry->key_position < own) {
      AddShadowed(dictionary, line, Cat({kSeparator, key, kSeparator}), entry->key_position,
                  Gives(*entry));
      entry.reset();
    }
  }

  if (unclosed) {
    AddUnclosed(dictionary, line, key, own, entry, key_only);
  } else if (separators.size() < kAuthorLineSeparators) {
    dictionary.Add(line, kMissingCells, {.separators = separators.size()});
  }
  if (separators.size() > 2 && split.cells[1].empty()) {
    dictionary.Add(line, kEmptyName, {});
  }
  for (std::size_t cell = 1; cell <= 3 && cell < split.cells.size(); ++cell) {
    // On a line that does not end with "|" the last cell runs on; its own
    // text is what is shown here.
    CheckValue(dictionary, line, cell, split.cells[cell]);
  }
}

}  // namespace orvel::check
