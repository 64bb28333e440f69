/*
 * Detects a dictionary file's encoding, decodes Unicode files into code points, and walks
 * Shift-JIS bytes. DetectEncoding tries the byte-order marks, then the UTF-16 zero-byte guess,
 * then a strict UTF-8 scan built on DecodeUtf8At, and otherwise falls back to Shift-JIS.
 * DecodeUnicode strips a mark only when one was found. ShiftJisOfCodePoint looks code points up in
 * the shared code page 932 table for ShowableShiftJis. FindInvalidShiftJis and IsCharacterBoundary
 * both step over a lead byte and the byte after it.
 */
#include "tools/orvel_check/encoding.h"

#include <algorithm>
#include <cstdio>

namespace orvel::check {

namespace {

// Stands for every byte sequence or code unit that does not decode.
constexpr char32_t kReplacement = 0xFFFD;
constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LittleEndianMark = "\xFF\xFE";
constexpr std::string_view kUtf16BigEndianMark = "\xFE\xFF";

unsigned char Byte(std::string_view text, std::size_t i) {
  return static_cast<unsigned char>(text[i]);
}

// One UTF-8 character at `i`: its code point and length; a length of 0 when
// the bytes there are not a valid, shortest-form sequence.
struct Utf8Character {
  char32_t code_point;
  std::size_t length;
};

// Lead bytes 0xC0, 0xC1 and 0xF5 and above are rejected, and low and high narrow the second byte
// only, which shuts out overlong forms, surrogates and code points past U+10FFFF.
Utf8Character DecodeUtf8At(std::string_view text, std::size_t i) {
  const unsigned char lead = Byte(text, i);
  if (lead < 0x80) return {lead, 1};
  std::size_t length;
  char32_t code_point;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code_point = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code_point = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;   // no overlong forms
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code_point = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
  } else {
    return {kReplacement, 0};
  }
  // A sequence cut off by the end of the text is invalid too.
  if (i + length > text.size()) return {kReplacement, 0};
  for (std::size_t k = 1; k < length; ++k) {
    const unsigned char next = Byte(text, i + k);
    if (next < (k == 1 ? low : 0x80) || next > (k == 1 ? high : 0xBF)) {
      return {kReplacement, 0};
    }
    // Each continuation byte adds six bits: E3 81 82 gives 0x03, then 0xC1, then 0x3042.
    code_point = (code_point << 6) | (next & 0x3F);
  }
  return {code_point, length};
}

// True when the whole text is valid UTF-8 holding a multi-byte character.
bool IsMultiByteUtf8(std::string_view text) {
  // Pure ASCII and empty text give false, so DetectEncoding keeps them as Shift-JIS.
  bool multi_byte = false;
  for (std::size_t i = 0; i < text.size();) {
    const Utf8Character character = DecodeUtf8At(text, i);
    if (character.length == 0) return false;
    if (character.length > 1) multi_byte = true;
    i += character.length;
  }
  return multi_byte;
}

// UTF-16 without a mark: the zero bytes of ASCII characters (every "|" and
// line break is one) stand on one side of the code units only.
std::optional<Encoding> GuessUtf16(std::string_view text) {
  // With 100 units, little-endian needs at least 10 zero second bytes and at most a quarter as
  // many zero first bytes: 40 zero second bytes allow at most 10 zero first bytes.
  if (text.size() < 2 || text.size() % 2 != 0) return std::nullopt;
  std::size_t zeros_first = 0;
  std::size_t zeros_second = 0;
  for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
    if (text[i] == '\0') ++zeros_first;
    if (text[i + 1] == '\0') ++zeros_second;
  }
  const std::size_t units = text.size() / 2;
  if (zeros_second * 10 >= units && zeros_first * 4 <= zeros_second) {
    return Encoding::kUtf16LittleEndian;
  }
  if (zeros_first * 10 >= units && zeros_second * 4 <= zeros_first) {
    return Encoding::kUtf16BigEndian;
  }
  return std::nullopt;
}

std::u32string DecodeUtf8(std::string_view text) {
  std::u32string decoded;
  decoded.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const Utf8Character character = DecodeUtf8At(text, i);
    decoded.push_back(character.code_point);
    // A bad byte yields one U+FFFD and the scan resumes at the next byte, so each bad byte gets
    // its own replacement.
    i += character.length == 0 ? 1 : character.length;
  }
  return decoded;
}

std::u32string DecodeUtf16(std::string_view text, bool little_endian) {
  auto unit_at = [&](std::size_t i) -> char32_t {
    const char32_t first = Byte(text, i);
    const char32_t second = Byte(text, i + 1);
    return little_endian ? (second << 8 | first) : (first << 8 | second);
  };
  std::u32string decoded;
  decoded.reserve(text.size() / 2);
  std::size_t i = 0;
  for (; i + 1 < text.size(); i += 2) {
    const char32_t unit = unit_at(i);
    // A high surrogate pairs only when two more bytes follow and form a low surrogate: D83D DE00
    // gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 3 < text.size()) {
      const char32_t low = unit_at(i + 2);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        decoded.push_back(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
        i += 2;
        continue;
      }
    }
    // Unpaired surrogates of either half become U+FFFD.
    decoded.push_back(unit >= 0xD800 && unit <= 0xDFFF ? kReplacement : unit);
  }
  if (i < text.size()) decoded.push_back(kReplacement);  // an odd last byte
  return decoded;
}

}  // namespace

DetectedEncoding DetectEncoding(std::string_view contents) {
  if (contents.starts_with(kUtf8Mark)) return {Encoding::kUtf8, true};
  if (contents.starts_with(kUtf16LittleEndianMark)) {
    return {Encoding::kUtf16LittleEndian, true};
  }
  if (contents.starts_with(kUtf16BigEndianMark)) return {Encoding::kUtf16BigEndian, true};
  // The UTF-16 guess comes before the UTF-8 test because zero bytes are valid one-byte UTF-8; a
  // guessed encoding has no mark to strip.
  if (std::optional<Encoding> utf16 = GuessUtf16(contents)) return {*utf16, false};
  if (IsMultiByteUtf8(contents)) return {Encoding::kUtf8, false};
  return {Encoding::kShiftJis, false};
}

std::u32string DecodeUnicode(std::string_view contents, DetectedEncoding encoding) {
  switch (encoding.encoding) {
    case Encoding::kUtf8:
      if (encoding.byte_order_mark) contents.remove_prefix(kUtf8Mark.size());
      return DecodeUtf8(contents);
    case Encoding::kUtf16LittleEndian:
    case Encoding::kUtf16BigEndian:
      if (encoding.byte_order_mark) contents.remove_prefix(2);
      return DecodeUtf16(contents, encoding.encoding == Encoding::kUtf16LittleEndian);
    case Encoding::kShiftJis:
      break;
  }
  return std::u32string();
}

std::vector<std::u32string> SplitUnicodeLines(std::u32string_view text) {
  std::vector<std::u32string> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != U'\r' && text[i] != U'\n') continue;
    lines.emplace_back(text.substr(start, i - start));
    if (text[i] == U'\r' && i + 1 < text.size() && text[i + 1] == U'\n') ++i;
    start = i + 1;
  }
  // Only a non-empty remainder adds a line: "a\r\nb\n" gives "a" and "b".
  if (start < text.size()) lines.emplace_back(text.substr(start));
  return lines;
}

std::optional<Text> ShiftJisOfCodePoint(char32_t code_point) {
  if (code_point < 0x80) return Text(1, static_cast<char>(code_point));
  const auto& table = literal_detail::kCodePage932;
  // lower_bound needs the table sorted by code point.
  const auto* found = std::lower_bound(
      std::begin(table), std::end(table), code_point,
      [](const literal_detail::CodePointToShiftJis& entry, char32_t wanted) {
        return entry.code_point < wanted;
      });
  if (found == std::end(table) || found->code_point != code_point) return std::nullopt;
  Text bytes;
  // A value above 0xFF holds a lead byte above the second: 0x8140 becomes 0x81 then 0x40.
  if (found->shift_jis > 0xFF) bytes.push_back(static_cast<char>(found->shift_jis >> 8));
  bytes.push_back(static_cast<char>(found->shift_jis & 0xFF));
  return bytes;
}

std::string CodePointName(char32_t code_point) {
  char name[16];
  // %04X pads to at least four digits, so U+1F600 keeps all five; 16 bytes hold "U+" and any
  // 32-bit value.
  std::snprintf(name, sizeof(name), "U+%04X", static_cast<unsigned>(code_point));
  return name;
}

Text ShowableShiftJis(std::u32string_view text) {
  Text shown;
  for (char32_t code_point : text) {
    if (std::optional<Text> bytes = ShiftJisOfCodePoint(code_point)) {
      shown += *bytes;
    } else {
      shown += "<" + CodePointName(code_point) + ">";
    }
  }
  return shown;
}

std::optional<InvalidSequence> FindInvalidShiftJis(std::string_view line) {
  for (std::size_t i = 0; i < line.size();) {
    const unsigned char byte = Byte(line, i);
    // Only the first bad place is returned: a lead byte at the end has length 1, a lead byte with
    // a disallowed second byte has length 2.
    if (IsLeadByte(byte)) {
      if (i + 1 >= line.size()) return InvalidSequence{i, 1};
      if (!IsTrailByte(Byte(line, i + 1))) return InvalidSequence{i, 2};
      i += 2;
    } else if (byte == 0x80 || byte == 0xA0 || byte >= 0xFD) {
      return InvalidSequence{i, 1};
    } else {
      ++i;
    }
  }
  return std::nullopt;
}

bool IsCharacterBoundary(std::string_view text, std::size_t position) {
  std::size_t i = 0;
  while (i < position) i += IsLeadByte(Byte(text, i)) ? 2 : 1;
  return i == position;
}

}  // namespace orvel::check
