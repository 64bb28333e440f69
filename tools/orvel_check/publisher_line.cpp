// The publisher dictionary's lines: the look-up tries an ISBN's publisher
// codes from the shortest (two digits) to the longest (six).
#include <algorithm>
#include <optional>

#include "dataset/publisher_dictionary.h"
#include "text/message_text.h"
#include "text/text.h"
#include "text/text_helpers.h"
#include "tools/orvel_check/entry_rules.h"
#include "tools/orvel_check/line_rules.h"

namespace orvel::check {

namespace {

// Keys are written the way the dictionary encloses them, "|code|".
constexpr std::string_view kSeparator = "|";

bool IsAsciiDigits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// ASCII digits only, and a length between the shortest and the longest publisher code; full-width
// digits or surrounding spaces fail here.
bool IsPublisherCode(std::string_view code) {
  return IsAsciiDigits(code) && code.size() >= kShortestPublisherCode &&
         code.size() <= kLongestPublisherCode;
}

}  // namespace

void CheckPublisherLine(CheckedDictionary& dictionary, const Line& line, const LineCells& split) {
  const std::vector<std::size_t>& separators = split.separators;
  if (!CheckKeyClosed(dictionary, line, separators, 1)) return;
  const std::string_view code = split.cells[0];
  const std::string_view value = line.text.substr(separators[1] + 1);
  const std::size_t own = line.offset + separators.front();
  if (!IsPublisherCode(code)) {
    // A fix is offered only when the half-width, trimmed form would be a valid code: " 12" with a
    // space, for example, suggests "12".
    const Text fixed = Trim(ToHalfWidth(code));
    dictionary.Add(
        line, kPublisherCode,
        {.code = code,
         .fixed = IsPublisherCode(fixed) ? std::optional<std::string_view>(fixed) : std::nullopt});
  } else {
    // An ISBN-13 whose publisher code starts with this code: the look-up
    // tries its shorter codes first, wherever they stand.
    bool may_be_shadowed = false;
    // Every prefix of the code is tried, from the shortest up to the whole code. A shorter prefix
    // counts wherever it stands (kNotFound), but the whole code counts only before this line's own
    // key position.
    for (std::size_t length = kShortestPublisherCode; length <= code.size(); ++length) {
      const Text key = Cat({kSeparator, code.substr(0, length), kSeparator});
      const std::size_t before = length < code.size() ? kNotFound : own;
      if (dictionary.MayStandEarlier(key, before)) may_be_shadowed = true;
    }
    // The code is padded to a 13-digit ISBN so the real look-up can run: "8888" gives
    // "9784888800000". The search runs only when some prefix may stand earlier.
    Text isbn = Cat({"9784", code});
    isbn.resize(13, '0');
    const std::optional<PublisherEntry> winner =
        may_be_shadowed ? FindPublisherEntry(dictionary.text(), isbn) : std::nullopt;
    // When the look-up lands on another line, a shorter code is reported with its line, and a code
    // of equal length is reported by AddShadowed as the same key standing earlier.
    if (winner && winner->key_position != own) {
      if (winner->code_length < code.size()) {
        dictionary.Add(line, kShadowedCode,
                       {.shorter = code.substr(0, winner->code_length),
                        .line = dictionary.LineAt(winner->key_position).number,
                        .code = code});
      } else {
        AddShadowed(dictionary, line, Cat({kSeparator, code, kSeparator}), winner->key_position,
                    {.dictionary = DictionaryKind::kPublisher, .name = winner->name});
      }
    }
  }
  // The value is checked in both branches, whether the code was valid or not.
  CheckValue(dictionary, line, 1, value);
}

}  // namespace orvel::check
