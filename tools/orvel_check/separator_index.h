// Where "|" + key + "|" first stands in a dictionary text, for keys with at
// most one "|" byte inside, answered from a table rather than by a search:
// such an occurrence starts at a "|" byte, and its key is exactly the text
// up to the next "|" byte (or the one after that).
#ifndef ORVEL_TOOLS_ORVEL_CHECK_SEPARATOR_INDEX_H_
#define ORVEL_TOOLS_ORVEL_CHECK_SEPARATOR_INDEX_H_

#include <cstddef>
#include <optional>
#include <string_view>
#include <unordered_map>

namespace orvel::check {

class SeparatorIndex {
 public:
  // `text` must outlive the index.
  void Build(std::string_view text);

  // The first position of `enclosed_key` ("|" ... "|"), kNotFound when it
  // does not occur; std::nullopt when the index cannot tell.
  std::optional<std::size_t> First(std::string_view enclosed_key) const;

 private:
  std::unordered_map<std::string_view, std::size_t> one_;  // keys without a "|" byte
  std::unordered_map<std::string_view, std::size_t> two_;  // keys with one
};

}  // namespace orvel::check

#endif  // ORVEL_TOOLS_ORVEL_CHECK_SEPARATOR_INDEX_H_
