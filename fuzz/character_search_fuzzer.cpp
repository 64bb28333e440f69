// The character search, which decides a match from the bytes just before it,
// against the forward walk from `from`, on arbitrary bytes, patterns and
// starting positions; replacing built on it; and the searches over a whole
// text: the long-text byte search and which lines hold which patterns.
//
// Input sections: text, pattern, replacement, choices (pairs of bytes that
// pick starting positions and the slices of the text used as patterns).
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "fuzz/reference_text.h"
#include "text/text.h"

namespace {

using orvel::fuzz::Require;
namespace reference = orvel::fuzz::reference;

// A number from the choices, one pair of bytes at a time, 0 when they run out.
class Choices {
 public:
  explicit Choices(std::string_view bytes) : bytes_(bytes) {}
  std::size_t Next() {
    if (next_ + 2 > bytes_.size()) return 0;
    const std::size_t value = static_cast<unsigned char>(bytes_[next_]) * 256u +
                              static_cast<unsigned char>(bytes_[next_ + 1]);
    next_ += 2;
    return value;
  }

 private:
  std::string_view bytes_;
  std::size_t next_ = 0;
};

void CheckCharacterSearch(std::string_view text, std::string_view pattern, Choices& choices,
                          std::string_view input) {
  // Every match in turn, each search starting just after the last match,
  // which need not start a character: both searches take `from` as one.
  for (std::size_t from = 0; from <= text.size() + 1;) {
    const std::size_t found = orvel::FindCharacter(text, pattern, from);
    Require(found == reference::FindCharacter(text, pattern, from),
            "the character search finds what the forward walk finds", input);
    if (found == orvel::kNotFound) break;
    from = found + 1;
  }
  for (int i = 0; i < 4; ++i) {
    const std::size_t from = choices.Next() % (text.size() + 2);
    Require(orvel::FindCharacter(text, pattern, from) ==
                reference::FindCharacter(text, pattern, from),
            "the character search from any position finds what the forward walk finds",
            input);
    Require(orvel::FindBytesInLongText(text, pattern, from) == text.find(pattern, from),
            "the long-text byte search finds the first occurrence", input);
  }
}

void CheckPatternsByLine(std::string_view text, std::vector<std::string_view> patterns,
                         Choices& choices, std::string_view input) {
  // Slices of the text occur in it, often on more than one line.
  for (int i = 0; i < 6 && !text.empty(); ++i) {
    const std::size_t start = choices.Next() % text.size();
    const std::size_t length = 1 + choices.Next() % 24;
    patterns.push_back(text.substr(start, length));
  }
  std::vector<std::size_t> starts;
  const orvel::TextList lines = orvel::SplitLines(text, &starts);
  Require(lines == reference::SplitLines(text), "the lines are the byte walk's lines", input);
  Require(starts.size() == lines.size(), "every line has its start", input);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    Require(text.substr(starts[i], lines[i].size()) == lines[i] &&
                (i == 0 || starts[i] > starts[i - 1]),
            "a line's start is where the text holds the line", input);
  }
  const std::vector<std::uint32_t> held = orvel::PatternsByLine(text, lines, starts, patterns);
  Require(held.size() == lines.size(), "one entry per line", input);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    for (std::size_t k = 0; k < patterns.size(); ++k) {
      Require(((held[i] >> k) & 1) == (orvel::Contains(lines[i], patterns[k]) ? 1u : 0u),
              "a line's bit for a pattern is set exactly when the line holds it", input);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const auto sections = orvel::fuzz::SplitSections(data, size, 4);
  const std::string_view text = sections[0];
  const std::string_view pattern = sections[1];
  const std::string_view replacement = sections[2];
  Choices choices(sections[3]);

  CheckCharacterSearch(text, pattern, choices, input);
  Require(orvel::ReplaceAll(text, pattern, replacement) ==
              reference::ReplaceAll(text, pattern, replacement),
          "replacing gives what replacing by the forward walk gives", input);
  CheckPatternsByLine(text, {pattern, replacement}, choices, input);
  return 0;
}
