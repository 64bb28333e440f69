#include "text/text_helpers.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace orvel {

namespace {

// Writes the Shift-JIS bytes of the JIS X 0208 character (j1, j2) at `out`
// and returns the position after them.
char* WriteJisPair(char* out, unsigned char j1, unsigned char j2) {
  unsigned char first = static_cast<unsigned char>(((j1 + 1) >> 1) + (j1 < 0x5F ? 0x70 : 0xB0));
  unsigned char second;
  if (j1 % 2 == 0) {
    second = static_cast<unsigned char>(j2 + 0x7E);
  } else if (j2 <= 0x5F) {
    second = static_cast<unsigned char>(j2 + 0x1F);
  } else {
    second = static_cast<unsigned char>(j2 + 0x20);
  }
  out[0] = static_cast<char>(first);
  out[1] = static_cast<char>(second);
  return out + 2;
}

constexpr std::uint64_t kHighBits = 0x8080808080808080u;

// Copies the run of ASCII bytes that starts at `in` (at least one byte), 16
// at a time: a block is written whole and the positions move on by its ASCII
// bytes, which end at its first byte with the high bit set. Writing ahead is
// safe, as the output is never ahead of the input.
void CopyAsciiRun(const char*& in, const char* end, char*& out) {
  if constexpr (std::endian::native == std::endian::little) {
    while (end - in >= 16) {
      std::uint64_t low, high;
      std::memcpy(&low, in, 8);
      std::memcpy(&high, in + 8, 8);
      std::memcpy(out, in, 16);
      const std::uint64_t low_bits = low & kHighBits;
      const std::uint64_t high_bits = high & kHighBits;
      if ((low_bits | high_bits) == 0) {
        in += 16;
        out += 16;
        continue;
      }
      const int ascii = low_bits != 0 ? std::countr_zero(low_bits) / 8
                                      : 8 + std::countr_zero(high_bits) / 8;
      in += ascii;
      out += ascii;
      return;
    }
  }
  while (in < end && static_cast<unsigned char>(*in) < 0x80) *out++ = *in++;
}

}  // namespace

Text JisPairToShiftJis(unsigned char j1, unsigned char j2) {
  Text pair(2, '\0');
  WriteJisPair(pair.data(), j1, j2);
  return pair;
}

// Every step writes at most as many bytes as it reads, so the result is sized
// once, to the input, and cut to what was written. A page is mostly ASCII
// markup, copied in blocks, with runs of Japanese text between.
Text EucJpToShiftJis(std::string_view text) {
  // JIS X 0212 has no Shift-JIS counterpart; its characters become the geta
  // mark, the usual stand-in for a character that cannot be shown.
  constexpr std::string_view kGetaMark = "〓"_sj;
  Text result(text.size(), '\0');
  const char* in = text.data();
  const char* const end = in + text.size();
  char* out = result.data();
  while (in < end) {
    const unsigned char byte = static_cast<unsigned char>(*in);
    if (byte < 0x80) {
      CopyAsciiRun(in, end, out);
    } else if (byte >= 0x90 && byte != 0xFF && end - in >= 2) {
      // A run of JIS X 0208 characters, the page's Japanese text.
      do {
        out = WriteJisPair(out, static_cast<unsigned char>(*in) & 0x7F,
                           static_cast<unsigned char>(in[1]) & 0x7F);
        in += 2;
      } while (end - in >= 2 && static_cast<unsigned char>(*in) >= 0x90 &&
               static_cast<unsigned char>(*in) != 0xFF);
    } else if (byte == 0x80 || byte == 0xFF || end - in == 1) {
      *out++ = static_cast<char>(byte);
      in += 1;
    } else if (byte == 0x8E) {
      *out++ = in[1];
      in += 2;
    } else if (byte == 0x8F) {
      out = std::copy(kGetaMark.begin(), kGetaMark.end(), out);
      in += std::min<std::ptrdiff_t>(3, end - in);
    } else {
      out = WriteJisPair(out, byte & 0x7F, static_cast<unsigned char>(in[1]) & 0x7F);
      in += 2;
    }
  }
  result.resize(static_cast<std::size_t>(out - result.data()));
  return result;
}

}  // namespace orvel
