/*
 * Hashes a dictionary text once so that the first position of an enclosed key is a table look-up.
 * Every key found between two neighbouring bars, and every key spanning three bars, is mapped to
 * the bar that opens it. First picks the table by the number of bars inside the key.
 */
#include "tools/orvel_check/separator_index.h"

#include <algorithm>
#include <vector>

#include "text/text.h"

namespace orvel::check {

void SeparatorIndex::Build(std::string_view text) {
  std::vector<std::size_t> bars;
  for (std::size_t i = text.find('|'); i != kNotFound; i = text.find('|', i + 1)) {
    bars.push_back(i);
  }
  for (std::size_t i = 0; i + 1 < bars.size(); ++i) {
    // emplace leaves an existing entry in place, so each table keeps the earliest position of a
    // key.
    one_.emplace(text.substr(bars[i] + 1, bars[i + 1] - bars[i] - 1), bars[i]);
    if (i + 2 < bars.size()) {
      two_.emplace(text.substr(bars[i] + 1, bars[i + 2] - bars[i] - 1), bars[i]);
    }
  }
}

std::optional<std::size_t> SeparatorIndex::First(std::string_view enclosed_key) const {
  // Strips the enclosing bars, "|ab|" to "ab"; enclosed_key needs at least two bytes.
  const std::string_view inside = enclosed_key.substr(1, enclosed_key.size() - 2);
  const std::size_t bars = std::count(inside.begin(), inside.end(), '|');
  // More than one bar inside means a key neither table holds.
  if (bars > 1) return std::nullopt;
  const auto& table = bars == 0 ? one_ : two_;
  const auto found = table.find(inside);
  return found == table.end() ? kNotFound : found->second;
}

}  // namespace orvel::check
