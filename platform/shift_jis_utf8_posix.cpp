#include <iconv.h>

#include <algorithm>
#include <cerrno>

#include "platform/shift_jis_utf8.h"

namespace orvel {

namespace {

// What a byte that does not convert takes with it, besides becoming "?".
enum class BadByte {
  kSkipByte,          // itself only
  kSkipUtf8Sequence,  // the bytes of the UTF-8 sequence its value starts, the converter reset
};

// The length of the UTF-8 sequence that `lead` starts (1 for a byte that
// starts none).
std::size_t Utf8Length(unsigned char lead) {
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  if (lead >= 0xE0) return 3;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  return 1;
}

// The whole text through a converter opened for this call alone; the text
// as it is when iconv has no such conversion.
std::string Convert(std::string_view text, const char* to, const char* from, BadByte bad_byte) {
  iconv_t converter = iconv_open(to, from);
  if (converter == reinterpret_cast<iconv_t>(-1)) return std::string(text);
  std::string result;
  std::string input(text);
  char* in = input.data();
  std::size_t in_left = input.size();
  char buffer[1024];
  while (in_left > 0) {
    char* out = buffer;
    std::size_t out_left = sizeof(buffer);
    const std::size_t converted = iconv(converter, &in, &in_left, &out, &out_left);
    result.append(buffer, out - buffer);
    if (converted != static_cast<std::size_t>(-1) || errno == E2BIG) continue;
    result.push_back('?');
    switch (bad_byte) {
      case BadByte::kSkipByte:
        ++in;
        --in_left;
        break;
      case BadByte::kSkipUtf8Sequence: {
        const std::size_t skip = std::min(in_left, Utf8Length(static_cast<unsigned char>(*in)));
        in += skip;
        in_left -= skip;
        iconv(converter, nullptr, nullptr, nullptr, nullptr);
        break;
      }
    }
  }
  iconv_close(converter);
  return result;
}

}  // namespace

std::string Utf8FromShiftJis(std::string_view shift_jis) {
  return Convert(shift_jis, "UTF-8", "CP932", BadByte::kSkipByte);
}

std::string ShiftJisFromUtf8(std::string_view utf8) {
  return Convert(utf8, "CP932", "UTF-8", BadByte::kSkipUtf8Sequence);
}

}  // namespace orvel
