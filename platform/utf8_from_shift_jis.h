// Shift-JIS text as UTF-8, for terminals and logs: iconv's CP932 on POSIX
// (utf8_from_shift_jis_posix.cpp), the system's code page 932 on Windows
// (utf8_from_shift_jis_windows.cpp).
#ifndef ORVEL_PLATFORM_UTF8_FROM_SHIFT_JIS_H_
#define ORVEL_PLATFORM_UTF8_FROM_SHIFT_JIS_H_

#include <string>
#include <string_view>

namespace orvel {

// On POSIX, bytes that do not convert are shown as "?"; on Windows, as the
// system converts them.
std::string Utf8FromShiftJis(std::string_view text);

}  // namespace orvel

#endif  // ORVEL_PLATFORM_UTF8_FROM_SHIFT_JIS_H_
