// The converter between Shift-JIS and UTF-8 in both directions, and what
// each direction does with a byte that does not convert: Shift-JIS skips
// that byte alone, UTF-8 the sequence that its value starts.
#include "platform/shift_jis_utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "text/shift_jis_literal.h"

namespace orvel {
namespace {

struct ConversionCase {
  const char* what;
  std::string_view input;
  std::string_view output;
};

TEST(ShiftJisUtf8Test, Utf8FromShiftJis) {
  const ConversionCase cases[] = {
      {.what = "characters", .input = "見本ｱ|ﾎﾟポ"_sj, .output = "見本ｱ|ﾎﾟポ"},
      {.what = "empty", .input = "", .output = ""},
      {.what = "a lead byte at the end", .input = "A\x81", .output = "A?"},
      {.what = "a lead byte before a byte that ends no character, which is read again",
       .input = "\x81 Z",
       .output = "? Z"},
      {.what = "bytes that start no character", .input = "A\x80\xA0\xFDZ", .output = "A???Z"},
  };
  for (const ConversionCase& c : cases) {
    EXPECT_EQ(Utf8FromShiftJis(c.input), c.output) << c.what;
  }
}

TEST(ShiftJisUtf8Test, ShiftJisFromUtf8) {
  const ConversionCase cases[] = {
      {.what = "characters", .input = "見本ｱ|ﾎﾟポ", .output = "見本ｱ|ﾎﾟポ"_sj},
      {.what = "empty", .input = "", .output = ""},
      {.what = "characters that code page 932 lacks", .input = "é😀A", .output = "??A"},
      {.what = "a byte that starts no character", .input = "A\x80Z", .output = "A?Z"},
      {.what = "a cut sequence takes as many bytes as its first promises",
       .input = "\xE3\x83XY",
       .output = "?Y"},
  };
  for (const ConversionCase& c : cases) {
    EXPECT_EQ(ShiftJisFromUtf8(c.input), c.output) << c.what;
  }
}

}  // namespace
}  // namespace orvel
