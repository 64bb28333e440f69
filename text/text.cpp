#include "text/text.h"

#include <string.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>

namespace orvel {

std::size_t FindBytesInLongText(std::string_view text, std::string_view pattern,
                                std::size_t from) {
  if (from > text.size() || pattern.size() > text.size() - from) return kNotFound;
  if (pattern.empty()) return from;
#if defined(__GLIBC__)
  const void* found =
      memmem(text.data() + from, text.size() - from, pattern.data(), pattern.size());
  return found == nullptr
             ? kNotFound
             : static_cast<std::size_t>(static_cast<const char*>(found) - text.data());
#else
  const auto found = std::search(text.begin() + from, text.end(),
                                 std::boyer_moore_horspool_searcher(pattern.begin(),
                                                                    pattern.end()));
  return found == text.end() ? kNotFound : static_cast<std::size_t>(found - text.begin());
#endif
}

// Whether a match starts a character is seen from the bytes just before it:
// the byte before a run of lead-range bytes ends a character (a single-byte
// one or a second byte), and `position` starts one; from there the run pairs
// up, so the match starts a character when the run is even. Only those bytes
// are looked at, however far the match is from `from`.
std::size_t FindCharacter(std::string_view text, std::string_view pattern,
                          std::size_t from) {
  if (pattern.empty()) return kNotFound;
  std::size_t position = from;
  while (position < text.size()) {
    const std::size_t match = text.find(pattern, position);
    if (match == kNotFound) return kNotFound;
    std::size_t run_start = match;
    while (run_start > position &&
           IsLeadByte(static_cast<unsigned char>(text[run_start - 1]))) {
      --run_start;
    }
    if ((match - run_start) % 2 == 0) return match;
    // The match starts on the second byte of the character at match - 1; the
    // next character starts just after it.
    position = match + 1;
  }
  return kNotFound;
}

Text ReplaceAll(std::string_view text, std::string_view pattern,
                std::string_view replacement) {
  if (pattern.empty()) return Text(text);
  Text result;
  result.reserve(text.size());
  std::size_t position = 0;
  while (true) {
    std::size_t match = FindCharacter(text, pattern, position);
    if (match == kNotFound) break;
    result.append(text.substr(position, match - position));
    result.append(replacement);
    position = match + pattern.size();
  }
  result.append(text.substr(position));
  return result;
}

Text TrimLeft(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size() && static_cast<unsigned char>(text[begin]) <= 0x20) ++begin;
  return Text(text.substr(begin));
}

Text TrimRight(std::string_view text) {
  std::size_t end = text.size();
  while (end > 0 && static_cast<unsigned char>(text[end - 1]) <= 0x20) --end;
  return Text(text.substr(0, end));
}

Text Trim(std::string_view text) { return TrimLeft(TrimRight(text)); }

namespace {

// Walks the lines of a text as SplitLines cuts them, finding each line break
// with memchr: a page or dictionary has thousands of lines.
class LineWalker {
 public:
  explicit LineWalker(std::string_view text) : text_(text) {
    const std::size_t zero = Find('\0', 0, text_.size());
    if (zero != kNotFound) text_ = text_.substr(0, zero);
    next_lf_ = Find('\n', 0, text_.size());
  }

  // The next line without its line break; false after the last one.
  bool Next(std::string_view* line) {
    if (start_ >= text_.size()) return false;
    // Each LF is looked for once, also in a text of CR line ends.
    if (next_lf_ < start_) next_lf_ = Find('\n', start_, text_.size());
    const std::size_t limit = next_lf_ == kNotFound ? text_.size() : next_lf_;
    const std::size_t cr = Find('\r', start_, limit);
    const std::size_t end = cr != kNotFound ? cr : limit;
    *line = text_.substr(start_, end - start_);
    if (end == text_.size()) {
      start_ = end;
    } else {
      const bool cr_lf = cr != kNotFound && end + 1 < text_.size() && text_[end + 1] == '\n';
      start_ = end + (cr_lf ? 2 : 1);
    }
    return true;
  }

  // The text up to its first zero byte.
  std::string_view text() const { return text_; }

 private:
  std::size_t Find(char byte, std::size_t from, std::size_t to) const {
    if (from >= to) return kNotFound;
    const void* found = std::memchr(text_.data() + from, byte, to - from);
    return found == nullptr ? kNotFound
                            : static_cast<std::size_t>(static_cast<const char*>(found) -
                                                       text_.data());
  }

  std::string_view text_;
  std::size_t start_ = 0;
  // An LF at or after some earlier start, looked for again once start_ has
  // passed it; kNotFound when none is left.
  std::size_t next_lf_ = kNotFound;
};

}  // namespace

TextList SplitLines(std::string_view text) {
  TextList lines;
  LineWalker walker(text);
  std::string_view line;
  while (walker.Next(&line)) lines.emplace_back(line);
  return lines;
}

TextList SplitLines(std::string_view text, std::vector<std::size_t>* line_starts) {
  TextList lines;
  line_starts->clear();
  LineWalker walker(text);
  std::string_view line;
  while (walker.Next(&line)) {
    lines.emplace_back(line);
    line_starts->push_back(static_cast<std::size_t>(line.data() - text.data()));
  }
  return lines;
}

namespace {

// How often each byte value occurs in every 16th byte of the text: enough to
// tell the rare bytes from the common ones.
constexpr std::size_t kSampleStride = 16;

std::array<std::size_t, 256> SampledByteCounts(std::string_view text) {
  std::array<std::size_t, 256> counts{};
  for (std::size_t i = 0; i < text.size(); i += kSampleStride) {
    ++counts[static_cast<unsigned char>(text[i])];
  }
  return counts;
}

// Where the next occurrence of `pattern` at or after `from` starts. With a
// rare byte in the pattern, jumping (memchr) between the occurrences of that
// byte, at `anchor`, is the fastest; without one, memmem is.
class PatternSearch {
 public:
  PatternSearch(std::string_view text, std::string_view pattern,
                const std::array<std::size_t, 256>& sampled_counts)
      : text_(text), pattern_(pattern) {
    for (std::size_t j = 1; j < pattern.size(); ++j) {
      if (sampled_counts[Byte(j)] < sampled_counts[Byte(anchor_)]) anchor_ = j;
    }
    // A jump costs some nanoseconds, memmem a fraction of one per byte: the
    // jumps win below about one anchor byte in 200 bytes of text.
    use_anchor_ = sampled_counts[Byte(anchor_)] * kSampleStride * 200 < text.size();
  }

  std::size_t Next(std::size_t from) const {
    if (!use_anchor_) return FindBytesInLongText(text_, pattern_, from);
    // The anchor byte is looked for where a whole occurrence still fits.
    if (pattern_.size() > text_.size()) return kNotFound;
    const std::size_t limit = text_.size() - (pattern_.size() - 1 - anchor_);
    for (std::size_t position = from + anchor_; position < limit;) {
      const void* found =
          std::memchr(text_.data() + position, pattern_[anchor_], limit - position);
      if (found == nullptr) return kNotFound;
      const std::size_t start =
          static_cast<std::size_t>(static_cast<const char*>(found) - text_.data()) - anchor_;
      // The ends first, inline: most places that hold the anchor byte hold
      // no occurrence.
      if (text_[start] == pattern_[0] && text_[start + pattern_.size() - 1] == pattern_.back() &&
          text_.compare(start, pattern_.size(), pattern_) == 0) {
        return start;
      }
      position = start + anchor_ + 1;
    }
    return kNotFound;
  }

 private:
  unsigned char Byte(std::size_t j) const { return static_cast<unsigned char>(pattern_[j]); }

  std::string_view text_;
  std::string_view pattern_;
  std::size_t anchor_ = 0;
  bool use_anchor_ = false;
};

}  // namespace

// A page holds a marker on a line or two: each pattern is looked for in the
// whole text, and a line that holds it is not searched further.
std::vector<std::uint32_t> PatternsByLine(std::string_view text, const TextList& lines,
                                          const std::vector<std::size_t>& line_starts,
                                          std::span<const std::string_view> patterns) {
  std::vector<std::uint32_t> held(lines.size(), 0);
  if (lines.empty()) return held;
  const std::array<std::size_t, 256> counts = SampledByteCounts(text);
  for (std::size_t k = 0; k < patterns.size() && k < 32; ++k) {
    const std::string_view pattern = patterns[k];
    const std::uint32_t bit = std::uint32_t{1} << k;
    if (pattern.empty()) {
      for (std::uint32_t& line_held : held) line_held |= bit;
      continue;
    }
    const PatternSearch search(text, pattern, counts);
    for (std::size_t start = search.Next(0); start != kNotFound;) {
      const std::size_t line = static_cast<std::size_t>(
          std::upper_bound(line_starts.begin(), line_starts.end(), start) -
          line_starts.begin() - 1);
      // An occurrence across a line break belongs to no line.
      if (start + pattern.size() > line_starts[line] + lines[line].size()) {
        start = search.Next(start + 1);
        continue;
      }
      held[line] |= bit;
      if (line + 1 == lines.size()) break;
      start = search.Next(line_starts[line + 1]);
    }
  }
  return held;
}

Text JoinLines(const TextList& lines) {
  std::size_t size = 0;
  for (const Text& line : lines) size += line.size() + 2;
  Text joined;
  joined.reserve(size);
  for (const Text& line : lines) {
    joined.append(line);
    joined.append("\r\n");
  }
  return joined;
}

Text JoinedLines(std::string_view text) {
  LineWalker walker(text);
  Text joined;
  // Room for a text of LF line ends: one byte more per line of some length.
  joined.reserve(walker.text().size() + walker.text().size() / 16 + 2);
  std::string_view line;
  while (walker.Next(&line)) {
    joined.append(line);
    joined.append("\r\n");
  }
  return joined;
}

// Every LF comes right after a CR and every CR right before an LF, and no
// byte is zero: checked as one branch-free pass that the compiler turns into
// vector code, in slices so that a text that fails stops early.
bool IsJoinedLines(std::string_view text) {
  if (text.empty()) return true;
  if (!text.ends_with("\r\n") || text[0] == '\n' || text[0] == '\0') return false;
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text.data());
  constexpr std::size_t kSlice = 4096;
  for (std::size_t begin = 1; begin < text.size(); begin += kSlice) {
    const std::size_t end = std::min(text.size(), begin + kSlice);
    unsigned char wrong = 0;
    for (std::size_t i = begin; i < end; ++i) {
      wrong |= static_cast<unsigned char>((bytes[i] == '\n') != (bytes[i - 1] == '\r')) |
               static_cast<unsigned char>(bytes[i] == 0);
    }
    if (wrong != 0) return false;
  }
  return true;
}

std::size_t CharacterBoundaryAtOrBefore(std::string_view text, std::size_t limit) {
  if (limit >= text.size()) return text.size();
  std::size_t position = 0;
  while (position < limit) {
    std::size_t next =
        position + (IsLeadByte(static_cast<unsigned char>(text[position])) ? 2 : 1);
    if (next > limit) break;
    position = next;
  }
  return position;
}

}  // namespace orvel
