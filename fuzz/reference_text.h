// The text operations in their first, straightforward form: byte by byte,
// the character search walking forward from `from` to every match. The fuzz
// targets hold the library's faster forms to these, byte for byte.
#ifndef ORVEL_FUZZ_REFERENCE_TEXT_H_
#define ORVEL_FUZZ_REFERENCE_TEXT_H_

#include <cstddef>
#include <string_view>

#include "text/text.h"

namespace orvel::fuzz::reference {

// Finds the first match that starts on a character boundary at or after `from`, stepping over lead
// bytes two at a time.
inline std::size_t FindCharacter(std::string_view text, std::string_view pattern,
                                 std::size_t from = 0) {
  if (pattern.empty()) return kNotFound;
  std::size_t position = from;
  while (position < text.size()) {
    std::size_t match = text.find(pattern, position);
    if (match == kNotFound) return kNotFound;
    // Walking past `match` means that match began on a second byte. With a lead byte at 0 and the
    // match at 1, position goes from 0 to 2, and the search resumes at 2.
    while (position < match) {
      position += IsLeadByte(static_cast<unsigned char>(text[position])) ? 2 : 1;
    }
    if (position == match) return match;
  }
  return kNotFound;
}

inline Text ReplaceAll(std::string_view text, std::string_view pattern,
                       std::string_view replacement) {
  if (pattern.empty()) return Text(text);
  Text result;
  std::size_t position = 0;
  while (true) {
    // Scanning resumes in the source after the pattern, so the replacement is never searched
    // again.
    std::size_t match = FindCharacter(text, pattern, position);
    if (match == kNotFound) break;
    result.append(text.substr(position, match - position));
    result.append(replacement);
    position = match + pattern.size();
  }
  result.append(text.substr(position));
  return result;
}

inline TextList SplitLines(std::string_view text) {
  // Everything from the first zero byte on is dropped.
  std::size_t zero = text.find('\0');
  if (zero != kNotFound) text = text.substr(0, zero);
  TextList lines;
  std::size_t start = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    char byte = text[i];
    if (byte == '\r' || byte == '\n') {
      lines.emplace_back(text.substr(start, i - start));
      // CR followed by LF is one break, and a lone CR or LF each ends a line: "a\r\n\nb" gives
      // "a", "", "b".
      if (byte == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      ++i;
      start = i;
    } else {
      ++i;
    }
  }
  // A final line without a break is kept only when it is not empty, so empty text gives no lines.
  if (start < text.size()) lines.emplace_back(text.substr(start));
  return lines;
}

inline Text JoinLines(const TextList& lines) {
  Text joined;
  for (const Text& line : lines) {
    joined.append(line);
    // Every line gets CRLF, the last included.
    joined.append("\r\n");
  }
  return joined;
}

inline void AppendJisPair(Text& out, unsigned char j1, unsigned char j2) {
  // With row 0x30 and cell 0x21, the first byte is (0x31>>1)+0x70 = 0x88; the row is even, so the
  // second is 0x21+0x7E = 0x9F.
  unsigned char first = static_cast<unsigned char>(((j1 + 1) >> 1) + (j1 < 0x5F ? 0x70 : 0xB0));
  unsigned char second;
  if (j1 % 2 == 0) {
    second = static_cast<unsigned char>(j2 + 0x7E);
  } else if (j2 <= 0x5F) {
    second = static_cast<unsigned char>(j2 + 0x1F);
  } else {
    second = static_cast<unsigned char>(j2 + 0x20);
  }
  out.push_back(static_cast<char>(first));
  out.push_back(static_cast<char>(second));
}

inline Text EucJpToShiftJis(std::string_view text) {
  Text result;
  std::size_t i = 0;
  while (i < text.size()) {
    unsigned char byte = static_cast<unsigned char>(text[i]);
    // Passing the final byte through here lets the branches below read text[i + 1].
    if (byte <= 0x80 || byte == 0xFF || i + 1 == text.size()) {
      result.push_back(static_cast<char>(byte));
      i += 1;
    } else if (byte == 0x8E) {
      // A 0x8E pair keeps only its second byte.
      result.push_back(text[i + 1]);
      i += 2;
    } else if (byte == 0x8F) {
      result.append("\x81\xAC");  // the geta mark
      i += 3;
    } else {
      AppendJisPair(result, byte & 0x7F, static_cast<unsigned char>(text[i + 1]) & 0x7F);
      i += 2;
    }
  }
  return result;
}

// The item page's lines: split, joined, converted, each entity replaced over
// the whole page, split again.
inline TextList ItemPageLines(std::string_view contents) {
  Text page = EucJpToShiftJis(JoinLines(SplitLines(contents)));
  // &amp; is replaced first, so "&amp;lt;" becomes "&lt;" and then "<".
  page = ReplaceAll(page, "&amp;", "&");
  page = ReplaceAll(page, "&quot;", "\x81\x68");
  page = ReplaceAll(page, "&lt;", "<");
  page = ReplaceAll(page, "&gt;", ">");
  return SplitLines(page);
}

}  // namespace orvel::fuzz::reference

#endif  // ORVEL_FUZZ_REFERENCE_TEXT_H_
