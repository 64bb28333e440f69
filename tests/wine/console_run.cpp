// Runs a console program the ways a person meets it, for the Wine suite, and
// reports what its console showed, whether it waited for Enter, and its exit
// status:
//
//   console_run.exe HOW COMMAND_LINE
//
// COMMAND_LINE is run as it stands, quotes and backslashes as a person types
// them in cmd or as Explorer passes a dropped folder. HOW:
//   own              a console of its own, its only process, whose input and
//                    output it has: as Explorer starts a console program
//   shared           the same console, this program attached to it as well,
//                    as cmd or a script shares its console
//   output-to-file   a console of its own, standard output to a file
//   input-from-nul   a console of its own, standard input from NUL
//
// This program makes the console, starts the program in it suspended, and
// (but for "shared") leaves the console before the program runs, keeping
// handles of the console's input and screen: through them it reads what the
// program shows and types Enter. The report, UTF-8, one "name: value" a line:
//   screen: LINE            each line of the console that is not blank
//   waited for Enter: yes|no
//   ended after Enter: yes|no   (when it waited)
//   exit: N
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace {

// A program that shows nothing new for this long while it runs waits.
constexpr DWORD kQuietMs = 3000;
constexpr DWORD kStartMs = 60000;  // for it to show anything at all
constexpr DWORD kAfterEnterMs = 10000;
// Wide enough that no line of the program wraps.
constexpr SHORT kColumns = 400;
constexpr SHORT kRows = 200;

std::string Utf8(std::wstring_view wide) {
  if (wide.empty()) return std::string();
  const int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                       nullptr, 0, nullptr, nullptr);
  std::string text(size, '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(), size,
                      nullptr, nullptr);
  return text;
}

void Say(const std::string& name, const std::string& value) {
  std::printf("%s: %s\n", name.c_str(), value.c_str());
  std::fflush(stdout);
}

// The console's lines that are not blank, trailing blanks cut.
std::vector<std::wstring> Screen(HANDLE screen) {
  std::vector<std::wstring> lines;
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(screen, &info)) return lines;
  std::wstring row(info.dwSize.X, L' ');
  for (SHORT y = 0; y < info.dwSize.Y; ++y) {
    DWORD read = 0;
    if (!ReadConsoleOutputCharacterW(screen, row.data(), info.dwSize.X, COORD{0, y}, &read)) {
      break;
    }
    std::wstring line = row.substr(0, read);
    line.erase(line.find_last_not_of(L" \0", std::wstring::npos, 2) + 1);
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

void TypeEnter(HANDLE input) {
  INPUT_RECORD keys[2] = {};
  for (int i = 0; i < 2; ++i) {
    keys[i].EventType = KEY_EVENT;
    keys[i].Event.KeyEvent.bKeyDown = i == 0;
    keys[i].Event.KeyEvent.wRepeatCount = 1;
    keys[i].Event.KeyEvent.wVirtualKeyCode = VK_RETURN;
    keys[i].Event.KeyEvent.wVirtualScanCode =
        static_cast<WORD>(MapVirtualKeyW(VK_RETURN, MAPVK_VK_TO_VSC));
    keys[i].Event.KeyEvent.uChar.UnicodeChar = L'\r';
  }
  DWORD written = 0;
  WriteConsoleInputW(input, keys, 2, &written);
}

HANDLE Open(const wchar_t* name, DWORD access, DWORD disposition) {
  SECURITY_ATTRIBUTES inherited{sizeof(inherited), nullptr, TRUE};
  return CreateFileW(name, access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited, disposition,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

int Run(const std::wstring& how, std::wstring command_line) {
  FreeConsole();
  if (!AllocConsole()) {
    Say("error", "AllocConsole failed: " + std::to_string(GetLastError()));
    return 2;
  }
  const HANDLE input = Open(L"CONIN$", GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING);
  const HANDLE screen = Open(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING);
  SetConsoleScreenBufferSize(screen, COORD{kColumns, kRows});
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = input;
  startup.hStdOutput = screen;
  startup.hStdError = screen;
  wchar_t output_file[MAX_PATH] = L"";
  if (how == L"output-to-file") {
    wchar_t folder[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    GetTempFileNameW(folder, L"out", 0, output_file);
    startup.hStdOutput = Open(output_file, GENERIC_WRITE, CREATE_ALWAYS);
  } else if (how == L"input-from-nul") {
    startup.hStdInput = Open(L"NUL", GENERIC_READ, OPEN_EXISTING);
  } else if (how != L"own" && how != L"shared") {
    Say("error", "unknown HOW " + Utf8(how));
    return 2;
  }
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, command_line.data(), nullptr, nullptr, TRUE, CREATE_SUSPENDED,
                      nullptr, nullptr, &startup, &process)) {
    Say("error", "CreateProcess failed: " + std::to_string(GetLastError()));
    return 2;
  }
  if (how != L"shared") FreeConsole();
  ResumeThread(process.hThread);

  // Until it ends, or shows the same for kQuietMs after it showed anything.
  std::vector<std::wstring> shown;
  DWORD unchanged_since = GetTickCount();
  const DWORD started = unchanged_since;
  bool ended = false;
  for (;;) {
    ended = WaitForSingleObject(process.hProcess, 50) == WAIT_OBJECT_0;
    const std::vector<std::wstring> now = Screen(screen);
    if (now != shown) {
      shown = now;
      unchanged_since = GetTickCount();
    }
    if (ended) break;
    if (!shown.empty() && GetTickCount() - unchanged_since >= kQuietMs) break;
    if (GetTickCount() - started >= kStartMs) break;
  }
  shown = Screen(screen);
  for (const std::wstring& line : shown) Say("screen", Utf8(line));
  Say("waited for Enter", ended ? "no" : "yes");
  if (!ended) {
    TypeEnter(input);
    const bool after_enter = WaitForSingleObject(process.hProcess, kAfterEnterMs) == WAIT_OBJECT_0;
    Say("ended after Enter", after_enter ? "yes" : "no");
    if (!after_enter) TerminateProcess(process.hProcess, 255);
    WaitForSingleObject(process.hProcess, INFINITE);
  }
  DWORD exit_code = 0;
  GetExitCodeProcess(process.hProcess, &exit_code);
  Say("exit", std::to_string(exit_code));
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  if (output_file[0] != L'\0') {
    CloseHandle(startup.hStdOutput);
    DeleteFileW(output_file);
  }
  return 0;
}

}  // namespace

int main() {
  int count = 0;
  LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  if (arguments == nullptr || count != 3) {
    std::fputs("usage: console_run.exe own|shared|output-to-file|input-from-nul COMMAND_LINE\n",
               stderr);
    return 2;
  }
  return Run(arguments[1], arguments[2]);
}
