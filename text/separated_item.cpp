/*
 * Cuts a text into items at a single-byte separator by character search. A separator byte that is
 * the second byte of a double-byte character is never taken as a separator.
 */
#include "text/text_helpers.h"

namespace orvel {

Text SeparatedItem(std::string_view text, char separator, int n) {
  if (n < 1) return Text();
  const std::string_view separator_text(&separator, 1);
  std::string_view remaining = text;
  int count = 0;
  while (true) {
    std::size_t found = FindCharacter(remaining, separator_text);
    if (found == kNotFound) {
      // With no separator left, the rest is item n only when exactly n - 1 separators came before
      // it: for "a,b", n = 2 gives "b" and n = 3 gives an empty text.
      return count == n - 1 ? Text(remaining) : Text();
    }
    ++count;
    if (count == n) return Text(remaining.substr(0, found));
    remaining.remove_prefix(found + 1);
  }
}

std::vector<std::size_t> SeparatorPositions(std::string_view text, char separator) {
  const std::string_view separator_text(&separator, 1);
  std::vector<std::size_t> positions;
  for (std::size_t found = FindCharacter(text, separator_text); found != kNotFound;
       found = FindCharacter(text, separator_text, found + 1)) {
    positions.push_back(found);
  }
  return positions;
}

}  // namespace orvel
