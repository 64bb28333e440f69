/*
 * Converts Shift-JIS bytes to UTF-8 through UTF-16 in two passes. In each pass the Win32 converter
 * is first asked for the needed length, then fills a buffer of exactly that size.
 */
#include <windows.h>

#include "platform/utf8_from_shift_jis.h"

namespace orvel {

// Through UTF-16 with the system's code page 932 tables.
std::string Utf8FromShiftJis(std::string_view text) {
  if (text.empty()) return std::string();
  int size = static_cast<int>(text.size());
  int wide_length = MultiByteToWideChar(932, 0, text.data(), size, nullptr, 0);
  std::wstring wide(wide_length, L'\0');
  MultiByteToWideChar(932, 0, text.data(), size, wide.data(), wide_length);
  // A failed first conversion returns zero, so the wide string is empty and the result is empty
  // without a second call.
  if (wide.empty()) return std::string();
  int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), wide_length, nullptr, 0, nullptr,
                                   nullptr);
  std::string utf8(length, '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), wide_length, utf8.data(), length, nullptr,
                      nullptr);
  return utf8;
}

}  // namespace orvel
