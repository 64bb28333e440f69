// What the checker needs to know about a dictionary file's bytes: which
// encoding it is written in, its code points when that is not Shift-JIS,
// and where its Shift-JIS stops being well-formed.
#ifndef ORVEL_TOOLS_ORVEL_CHECK_ENCODING_H_
#define ORVEL_TOOLS_ORVEL_CHECK_ENCODING_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text/text.h"

namespace orvel::check {

enum class Encoding { kShiftJis, kUtf8, kUtf16LittleEndian, kUtf16BigEndian };

struct DetectedEncoding {
  Encoding encoding = Encoding::kShiftJis;
  bool byte_order_mark = false;
};

// UTF-16 by its byte-order mark or by the zero bytes of its ASCII
// characters; UTF-8 by its mark or when the whole file is valid UTF-8 with
// at least one multi-byte character (Japanese Shift-JIS text practically
// never is); Shift-JIS otherwise.
DetectedEncoding DetectEncoding(std::string_view contents);

// The code points of a UTF-8 or UTF-16 file, the byte-order mark left out.
// A sequence that does not decode gives U+FFFD.
std::u32string DecodeUnicode(std::string_view contents, DetectedEncoding encoding);

// The lines of decoded text, split at CR LF, a lone CR and a lone LF; a final
// line break adds no line.
std::vector<std::u32string> SplitUnicodeLines(std::u32string_view text);

// The code page 932 bytes of a code point by the table that the program's
// own Shift-JIS literals come from; std::nullopt when it has none.
std::optional<Text> ShiftJisOfCodePoint(char32_t code_point);

// Decoded text as Shift-JIS for showing, a character that code page 932
// cannot hold written as <U+XXXX>.
Text ShowableShiftJis(std::u32string_view text);

// "U+00E9".
std::string CodePointName(char32_t code_point);

// Where a Shift-JIS line stops being well-formed: a byte that no character
// starts with (0x80, 0xA0, 0xFD-0xFF), or a lead byte whose second byte is
// missing or not one that code page 932 allows. `length` is 2 when the
// second byte is there.
struct InvalidSequence {
  std::size_t position;
  std::size_t length;
};
std::optional<InvalidSequence> FindInvalidShiftJis(std::string_view line);

// True when `position` starts a character of `text`, walked as the look-ups
// walk it (a lead byte takes the byte after it).
bool IsCharacterBoundary(std::string_view text, std::size_t position);

}  // namespace orvel::check

#endif  // ORVEL_TOOLS_ORVEL_CHECK_ENCODING_H_
