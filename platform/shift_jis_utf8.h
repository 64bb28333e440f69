// Shift-JIS (code page 932) and UTF-8, both ways: Shift-JIS texts for
// terminals and logs, and names typed on a command line for comparing with
// Shift-JIS files. iconv's CP932 on POSIX (shift_jis_utf8_posix.cpp), the
// system's code page 932 on Windows (shift_jis_utf8_windows.cpp). Every call
// converts with state of its own, so threads may call at the same time.
#ifndef ORVEL_PLATFORM_SHIFT_JIS_UTF8_H_
#define ORVEL_PLATFORM_SHIFT_JIS_UTF8_H_

#include <string>
#include <string_view>

namespace orvel {

// On POSIX a byte that does not convert is shown as "?" and the conversion
// goes on with the byte after it; on Windows, as the system converts it.
std::string Utf8FromShiftJis(std::string_view shift_jis);

// "?" for a character that code page 932 cannot hold and for a byte that
// starts no UTF-8 character. On POSIX such a byte takes the bytes of the
// sequence its value starts with it (a lone 0xE3 three, 0xFF three as well).
std::string ShiftJisFromUtf8(std::string_view utf8);

}  // namespace orvel

#endif  // ORVEL_PLATFORM_SHIFT_JIS_UTF8_H_
