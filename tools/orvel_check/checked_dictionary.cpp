/*
 * Holds a copy of a dictionary's text split into numbered lines at CR LF, maps a byte position
 * back to its line, and, when built with an index, answers quickly whether a key may stand before
 * a given position.
 */
#include "tools/orvel_check/checked_dictionary.h"

#include <algorithm>
#include <string>

#include "dataset/dictionary_file.h"

namespace orvel::check {

namespace {

constexpr std::string_view kLineBreak = "\r\n";

}  // namespace

CheckedDictionary::CheckedDictionary(DictionaryKind kind, std::string_view contents, bool use_index,
                                     FindingList* findings)
    : kind_(kind),
      text_(DictionaryText(std::string(contents))),
      use_index_(use_index),
      findings_(findings) {
  std::size_t offset = 0;
  while (offset < text_.size()) {
    const std::size_t end = text_.find(kLineBreak, offset);
    lines_.push_back(
        Line{lines_.size() + 1, offset, std::string_view(text_).substr(offset, end - offset)});
    offset = end + kLineBreak.size();
  }
  if (use_index_) index_.Build(text_);
}

const Line& CheckedDictionary::LineAt(std::size_t position) const {
  // upper_bound finds the first line that starts after `position`, so the line before it holds
  // `position`; with lines starting at 0 and 12, position 12 belongs to the second line.
  auto after =
      std::upper_bound(lines_.begin(), lines_.end(), position,
                       [](std::size_t wanted, const Line& line) { return wanted < line.offset; });
  return *(after - 1);
}

bool CheckedDictionary::MayStandEarlier(std::string_view enclosed_key, std::size_t own) const {
  // Without an index the answer is always "may", so the caller looks the key up in full.
  if (!use_index_) return true;
  const std::optional<std::size_t> first = index_.First(enclosed_key);
  // A key the index does not know also counts as possibly earlier.
  return !first || *first < own;
}

}  // namespace orvel::check
