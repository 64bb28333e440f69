/*
 * Converts between code page 932 and UTF-8 on Windows by passing each text through UTF-16 with the
 * system's own tables, in buffers belonging to the call alone.
 */
#include <windows.h>

#include "platform/shift_jis_utf8.h"

namespace orvel {

namespace {

constexpr UINT kShiftJis = 932;

// Through UTF-16 with the system's tables; what a code page lacks becomes
// its default character.
std::string Recode(std::string_view text, UINT from, UINT to) {
  if (text.empty()) return std::string();
  const int size = static_cast<int>(text.size());
  const int wide_length = MultiByteToWideChar(from, 0, text.data(), size, nullptr, 0);
  std::wstring wide(wide_length, L'\0');
  MultiByteToWideChar(from, 0, text.data(), size, wide.data(), wide_length);
  // A length of zero means the system converted nothing, so the result is empty.
  if (wide.empty()) return std::string();
  const int length =
      WideCharToMultiByte(to, 0, wide.data(), wide_length, nullptr, 0, nullptr, nullptr);
  std::string recoded(length, '\0');
  WideCharToMultiByte(to, 0, wide.data(), wide_length, recoded.data(), length, nullptr, nullptr);
  return recoded;
}

}  // namespace

std::string Utf8FromShiftJis(std::string_view shift_jis) {
  return Recode(shift_jis, kShiftJis, CP_UTF8);
}

std::string ShiftJisFromUtf8(std::string_view utf8) { return Recode(utf8, CP_UTF8, kShiftJis); }

}  // namespace orvel
