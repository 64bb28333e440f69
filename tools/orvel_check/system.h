// What orvel-check needs from the operating system: its arguments, files,
// the console, and code page 932. One implementation per platform
// (system_posix.cpp, system_windows.cpp). Paths are UTF-8 on both.
#ifndef ORVEL_TOOLS_ORVEL_CHECK_SYSTEM_H_
#define ORVEL_TOOLS_ORVEL_CHECK_SYSTEM_H_

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text/text.h"
#include "tools/orvel_check/closing_prompt.h"
#include "tools/orvel_check/language.h"

namespace orvel::check {

// The command line's arguments after the program name, as UTF-8.
std::vector<std::string> Arguments(int argc, char** argv);

// The path that a path argument names. On Windows a backslash before the
// closing quote ("C:\作業\") escapes the quote, which then ends the argument;
// no Windows name holds a quote, so it is read as the backslash typed.
std::string PathFromArgument(const std::string& argument);

bool IsFolder(const std::string& path);
bool Exists(const std::string& path);

enum class ReadResult { kRead, kMissing, kUnreadable };
ReadResult ReadFile(const std::string& path, std::string* contents);

enum class WriteResult { kWritten, kExists, kFailed };
// Creates the file; never replaces one that exists.
WriteResult WriteNewFile(const std::string& path, std::string_view bytes);

// Prints Shift-JIS text and a line break: as UTF-8 on POSIX; on Windows in
// the console's code page.
void PrintLine(std::FILE* stream, std::string_view shift_jis);

// The code page 932 bytes of single characters as the system converts
// them, without best-fit look-alikes; std::nullopt for a character that it
// cannot hold. Each has conversion state of its own: one per thread.
class SystemCodePage932 {
 public:
  SystemCodePage932();
  ~SystemCodePage932();
  SystemCodePage932(const SystemCodePage932&) = delete;
  SystemCodePage932& operator=(const SystemCodePage932&) = delete;

  std::optional<std::string> Encode(char32_t code_point);

 private:
  struct Converters;  // iconv's on POSIX; none on Windows
  std::unique_ptr<Converters> converters_;
};

// English on POSIX; on Windows Japanese when the user's language is.
Language DefaultLanguage();

// The program's console as WaitsForEnter (closing_prompt.h) weighs it; on
// POSIX there is none to close.
ConsoleFacts CurrentConsole();
// Returns once Enter is pressed in the console (or its input ends). Keys
// pressed before the call do not count.
void WaitForEnter();

char PathSeparator();

// A UTF-8 path as the plug-in's platform takes it: unchanged on POSIX; on
// Windows in the ANSI code page, Shift-JIS.
std::string PluginPath(const std::string& utf8);

}  // namespace orvel::check

#endif  // ORVEL_TOOLS_ORVEL_CHECK_SYSTEM_H_
