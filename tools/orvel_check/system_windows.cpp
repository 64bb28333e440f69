/*
 * Gives the same services on Windows, where paths and arguments are UTF-8 inside the program and
 * are widened to UTF-16 by WidePath for every file call. Wide and Narrow wrap the two-pass
 * conversion calls: the first asks for the size, the second converts into a buffer of that size.
 * Output lines stay in Shift JIS until PrintLine chooses between a UTF-16 console write and raw or
 * converted bytes. SystemCodePage932 needs no state here and encodes with code page 932 and no
 * best fit. The console functions read the user's UI language, the console's process list and
 * modes, and the console's own input.
 */
#include <windows.h>
#include <io.h>
#include <shellapi.h>

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "tools/orvel_check/system.h"

namespace orvel::check {

namespace {

// Windows code page number for Shift JIS.
constexpr UINT kShiftJis = 932;

std::wstring Wide(std::string_view text, UINT code_page) {
  // A zero length makes the conversion call fail instead of returning zero characters, so empty
  // input returns at once.
  if (text.empty()) return std::wstring();
  // The first call, with a null buffer, returns the needed count of UTF-16 units; the second fills
  // a string of exactly that size.
  const int size = MultiByteToWideChar(code_page, 0, text.data(), static_cast<int>(text.size()),
                                       nullptr, 0);
  std::wstring wide(size, L'\0');
  MultiByteToWideChar(code_page, 0, text.data(), static_cast<int>(text.size()), wide.data(),
                      size);
  return wide;
}

std::string Narrow(std::wstring_view wide, UINT code_page) {
  if (wide.empty()) return std::string();
  // Same two-pass pattern; with no flags, characters the target page lacks are replaced rather
  // than reported.
  const int size = WideCharToMultiByte(code_page, 0, wide.data(), static_cast<int>(wide.size()),
                                       nullptr, 0, nullptr, nullptr);
  std::string narrow(size, '\0');
  WideCharToMultiByte(code_page, 0, wide.data(), static_cast<int>(wide.size()), narrow.data(),
                      size, nullptr, nullptr);
  return narrow;
}

std::wstring WidePath(const std::string& path) { return Wide(path, CP_UTF8); }

}  // namespace

// From the wide command line, so that a name reaches the program whatever
// the ANSI code page is.
std::vector<std::string> Arguments(int, char**) {
  std::vector<std::string> arguments;
  int count = 0;
  // Entry 0 is the program's path and is skipped, as argv + 1 is on POSIX; the array is allocated
  // by the call and released with LocalFree once every entry is converted to UTF-8.
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) return arguments;
  for (int i = 1; i < count; ++i) arguments.push_back(Narrow(wide[i], CP_UTF8));
  LocalFree(wide);
  return arguments;
}

std::string PathFromArgument(const std::string& argument) {
  // A quoted argument ending in a backslash, such as "C:\Dir\", arrives as C:\Dir" because the
  // backslash escapes the closing quote; the trailing quote is turned back into a backslash,
  // giving C:\Dir\. Arguments shorter than two characters are left alone.
  if (argument.size() < 2 || argument.back() != '"') return argument;
  return argument.substr(0, argument.size() - 1) + '\\';
}

bool IsFolder(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(WidePath(path).c_str());
  // INVALID_FILE_ATTRIBUTES covers any failure, so a path that cannot be queried counts as neither
  // a folder nor existing.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool Exists(const std::string& path) {
  return GetFileAttributesW(WidePath(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

ReadResult ReadFile(const std::string& path, std::string* contents) {
  const std::wstring wide = WidePath(path);
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    // A missing file and a missing folder on the path both count as missing; access and other
    // errors count as unreadable.
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND
               ? ReadResult::kMissing
               : ReadResult::kUnreadable;
  }
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return ReadResult::kUnreadable;
  // FILE_SHARE_READ lets other readers keep the file open, but it makes this open fail while
  // another handle has the file open for writing.
  HANDLE file = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return ReadResult::kUnreadable;
  contents->clear();
  char buffer[65536];
  DWORD read = 0;
  bool ok = true;
  // ::ReadFile is the Win32 call, not this function; 64 KiB chunks are read until a successful
  // read returns zero bytes at end of file, and a failed read ends the loop with ok false.
  while ((ok = ::ReadFile(file, buffer, sizeof(buffer), &read, nullptr)) && read > 0) {
    contents->append(buffer, read);
  }
  CloseHandle(file);
  return ok ? ReadResult::kRead : ReadResult::kUnreadable;
}

WriteResult WriteNewFile(const std::string& path, std::string_view bytes) {
  const std::wstring wide = WidePath(path);
  // CREATE_NEW fails with ERROR_FILE_EXISTS when the path exists, and share mode 0 keeps others
  // from opening the file while it is written.
  HANDLE file = CreateFileW(wide.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    return GetLastError() == ERROR_FILE_EXISTS ? WriteResult::kExists : WriteResult::kFailed;
  }
  DWORD written = 0;
  // One WriteFile call must write the whole buffer, and a short count is a failure; empty bytes
  // skip the call and leave an empty file.
  const bool ok = bytes.empty() || (WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()),
                                              &written, nullptr) &&
                                    written == bytes.size());
  CloseHandle(file);
  if (!ok) {
    // The handle was closed first because the open handle, with no sharing, would block the
    // delete.
    DeleteFileW(wide.c_str());
    return WriteResult::kFailed;
  }
  return WriteResult::kWritten;
}

// A console is written in UTF-16, so that it shows the text whatever its
// code page (and whatever the C library would make of the bytes: Wine's
// converts them as its "C" locale's). A pipe or a file gets the bytes: in
// code page 932 as they are; in any other console code page converted
// (characters it lacks become its default).
void PrintLine(std::FILE* stream, std::string_view shift_jis) {
  // _get_osfhandle gives the Win32 handle behind the C stream; GetConsoleMode succeeds only for a
  // console, so pipes and files fall through.
  const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
  DWORD mode = 0;
  if (GetConsoleMode(handle, &mode)) {
    // Flushing first keeps text already buffered in the C stream ahead of this line.
    std::fflush(stream);
    // WriteConsoleW bypasses the C library's newline handling, so the line carries its own CRLF.
    const std::wstring line = Wide(shift_jis, kShiftJis) + L"\r\n";
    DWORD written = 0;
    WriteConsoleW(handle, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    return;
  }
  const UINT console = GetConsoleOutputCP();
  // GetConsoleOutputCP returns 0 on failure, for example with no console attached, and then the
  // Shift JIS bytes go out unchanged.
  if (console == kShiftJis || console == 0) {
    std::fwrite(shift_jis.data(), 1, shift_jis.size(), stream);
  } else {
    const std::string converted = Narrow(Wide(shift_jis, kShiftJis), console);
    std::fwrite(converted.data(), 1, converted.size(), stream);
  }
  std::fputc('\n', stream);
}

// Windows keeps no converter state; this empty struct only gives the class's pointer something to
// own.
struct SystemCodePage932::Converters {};

SystemCodePage932::SystemCodePage932() : converters_(std::make_unique<Converters>()) {}
SystemCodePage932::~SystemCodePage932() = default;

std::optional<std::string> SystemCodePage932::Encode(char32_t code_point) {
  wchar_t units[2];
  int count = 1;
  // Code points above U+FFFF become a surrogate pair: for U+20B9F, 0x10B9F >> 10 is 0x42, giving
  // 0xD842, and 0x10B9F & 0x3FF is 0x39F, giving 0xDF9F.
  if (code_point >= 0x10000) {
    units[0] = static_cast<wchar_t>(0xD800 + ((code_point - 0x10000) >> 10));
    units[1] = static_cast<wchar_t>(0xDC00 + ((code_point - 0x10000) & 0x3FF));
    count = 2;
  } else {
    units[0] = static_cast<wchar_t>(code_point);
  }
  char bytes[8];
  BOOL used_default = FALSE;
  // WC_NO_BEST_FIT_CHARS stops look-alike mapping, and used_default reports a character the page
  // lacks; either gives nullopt.
  const int size = WideCharToMultiByte(kShiftJis, WC_NO_BEST_FIT_CHARS, units, count, bytes,
                                       sizeof(bytes), nullptr, &used_default);
  if (size <= 0 || used_default) return std::nullopt;
  return std::string(bytes, size);
}

Language DefaultLanguage() {
  // Only the primary language is compared, so any Japanese sublanguage selects Japanese.
  return PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_JAPANESE ? Language::kJapanese
                                                                     : Language::kEnglish;
}

char PathSeparator() { return '\\'; }

// Converted from UTF-8 to the ANSI code page, for calls that take narrow paths.
std::string PluginPath(const std::string& utf8) { return Narrow(Wide(utf8, CP_UTF8), CP_ACP); }

ConsoleFacts CurrentConsole() {
  ConsoleFacts console;
  DWORD processes[2];
  // The call returns the total count of attached processes even when it exceeds the two slots, so
  // two slots are enough to tell one process from several; 0 means the call failed.
  console.console_processes = static_cast<int>(GetConsoleProcessList(processes, 2));
  DWORD mode = 0;
  // GetConsoleMode succeeds only on a console handle, so each flag is false for a redirected
  // stream.
  console.input_is_console = GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) != 0;
  console.output_is_console = GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) != 0;
  return console;
}

// Reads the console itself, in its line mode: the C library's buffered
// standard input could hold keys from before the prompt.
void WaitForEnter() {
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  // Keystrokes already queued are discarded, so an earlier key cannot end the wait.
  FlushConsoleInputBuffer(input);
  wchar_t typed[64];
  DWORD count = 0;
  // In line mode the read returns once Enter is pressed; longer input arrives in 64-unit pieces,
  // and the loop ends on the piece holding CR or LF, or when a read fails or returns nothing.
  while (ReadConsoleW(input, typed, 64, &count, nullptr) && count > 0) {
    if (std::wstring_view(typed, count).find_first_of(L"\r\n") != std::wstring_view::npos) return;
  }
}

}  // namespace orvel::check
