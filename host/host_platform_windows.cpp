// The stand-in host on Windows: LoadLibraryA for the plug-in, the A
// functions for files (paths stay in the ANSI code page), UTF-8 for the
// terminal, and stop requests as clicks on the progress window's stop button.
#include <windows.h>
#include <fcntl.h>
#include <float.h>
#include <io.h>

#include <cstdio>

#include "host/host_platform.h"
#include "platform/shift_jis_utf8.h"
#include "text/shift_jis_literal.h"

namespace korvane {

namespace {

// Set up before main: standard output and error carry the same bytes as on
// Linux (no CR put before each LF; the console shows UTF-8), and floating
// point raises exceptions as in the real host, a Delphi program (invalid
// operation, division by zero and overflow unmasked), so that every run shows
// that the plug-in keeps them masked while it works.
const bool kSetUpAsTheRealHost = [] {
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  SetConsoleOutputCP(CP_UTF8);
  _control87(_EM_DENORMAL | _EM_UNDERFLOW | _EM_INEXACT, _MCW_EM);
  return true;
}();

std::string SystemErrorText(DWORD error) {
  char* text = nullptr;
  DWORD length = FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
          FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<char*>(&text), 0, nullptr);
  std::string result = length > 0 ? std::string(text, length) : std::string();
  if (text != nullptr) LocalFree(text);
  while (!result.empty() && (result.back() == '\n' || result.back() == '\r')) {
    result.pop_back();
  }
  return result.empty() ? "error " + std::to_string(error) : result;
}

std::string ExecutablePath() {
  std::string path(MAX_PATH, '\0');
  for (;;) {
    DWORD length = GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return std::string();
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.resize(path.size() * 2);
  }
}

// The thread that runs the batch; its progress window has the stop button.
DWORD run_thread = 0;

BOOL CALLBACK FindProgressWindow(HWND window, LPARAM found) {
  char window_class[32];
  if (GetClassNameA(window, window_class, sizeof(window_class)) > 0 &&
      std::string_view(window_class) == "TfrmWait") {
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
  }
  return TRUE;
}

// The stop button of the progress window that the plug-in made on the run's
// thread, or nullptr before it exists.
HWND StopButton() {
  HWND form = nullptr;
  EnumThreadWindows(run_thread, FindProgressWindow, reinterpret_cast<LPARAM>(&form));
  if (form == nullptr) return nullptr;
  using orvel::operator""_sj;
  std::string caption("中止(&X)"_sj);
  return FindWindowExA(form, nullptr, "Button", caption.c_str());
}

// Ctrl-C and Ctrl-Break during a run click the stop button, as a user would;
// before the window exists they end the host as usual.
BOOL WINAPI OnConsoleStop(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
  HWND button = StopButton();
  if (button == nullptr) return FALSE;
  PostMessageA(button, BM_CLICK, 0, 0);
  return TRUE;
}

}  // namespace

bool LoadPluginLibrary(const std::string& path, PluginLibrary* library,
                       std::string* error) {
  HMODULE module = LoadLibraryA(path.c_str());
  if (module == nullptr) {
    *error = path + ": " + SystemErrorText(GetLastError());
    return false;
  }
  library->module = module;
  library->get_info = reinterpret_cast<orvel::GetInfoFunction>(
      reinterpret_cast<void*>(GetProcAddress(module, orvel::kGetInfoExportName)));
  library->download = reinterpret_cast<orvel::DownloadFunction>(
      reinterpret_cast<void*>(GetProcAddress(module, orvel::kDownloadExportName)));
  if (library->get_info == nullptr || library->download == nullptr) {
    *error = path + " does not export " + orvel::kGetInfoExportName + " and " +
             orvel::kDownloadExportName;
    UnloadPluginLibrary(library);
    return false;
  }
  return true;
}

void UnloadPluginLibrary(PluginLibrary* library) {
  if (library->module != nullptr) FreeLibrary(static_cast<HMODULE>(library->module));
  *library = PluginLibrary();
}

std::string DefaultPluginPath() {
  std::string executable = ExecutablePath();
  std::size_t separator = executable.find_last_of("\\/");
  if (separator == std::string::npos) return "orvel.dll";
  return executable.substr(0, separator + 1) + "orvel.dll";
}

std::string CurrentFolderWithSeparator() {
  DWORD length = GetCurrentDirectoryA(0, nullptr);
  std::string folder(length, '\0');
  length = GetCurrentDirectoryA(length, folder.data());
  folder.resize(length);
  if (!EndsWithSeparator(folder)) folder.push_back('\\');
  return folder;
}

char PathSeparator() { return '\\'; }

std::string ForTerminal(std::string_view shift_jis) { return orvel::Utf8FromShiftJis(shift_jis); }

std::string AbsolutePath(const std::string& path) {
  DWORD size = GetFullPathNameA(path.c_str(), 0, nullptr, nullptr);
  if (size == 0) return path;
  std::string absolute(size, '\0');
  DWORD length = GetFullPathNameA(path.c_str(), size, absolute.data(), nullptr);
  if (length == 0 || length >= size) return path;
  absolute.resize(length);
  return absolute;
}

bool EndsWithSeparator(const std::string& path) {
  char last = '\0';
  for (std::size_t i = 0; i < path.size(); ++i) {
    last = path[i];
    if (IsDBCSLeadByte(static_cast<BYTE>(path[i])) && i + 1 < path.size()) {
      last = '\0';  // a second byte 0x5C is part of the character
      ++i;
    }
  }
  return last == '\\' || last == '/';
}

std::optional<std::uint64_t> FileSize(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return 0;
    return std::nullopt;
  }
  if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return std::nullopt;
  return (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

bool RemoveFile(const std::string& path) { return DeleteFileA(path.c_str()) != 0; }

std::string TemporaryFolder() {
  char folder[MAX_PATH + 1];
  const DWORD length = GetTempPathA(sizeof(folder), folder);
  if (length == 0 || length >= sizeof(folder)) return std::string();
  const DWORD attributes = GetFileAttributesA(folder);
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    return std::string();
  }
  return std::string(folder, length);  // with its final backslash
}

// From the ANSI code page, whichever it is, to UTF-8.
std::string SystemTextForTerminal(const std::string& text) {
  if (text.empty()) return text;
  const int length = static_cast<int>(text.size());
  const int wide_length = MultiByteToWideChar(CP_ACP, 0, text.data(), length, nullptr, 0);
  if (wide_length <= 0) return text;
  std::wstring wide(wide_length, L'\0');
  MultiByteToWideChar(CP_ACP, 0, text.data(), length, wide.data(), wide_length);
  const int utf8_length =
      WideCharToMultiByte(CP_UTF8, 0, wide.data(), wide_length, nullptr, 0, nullptr, nullptr);
  if (utf8_length <= 0) return text;
  std::string utf8(utf8_length, '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), wide_length, utf8.data(), utf8_length, nullptr,
                      nullptr);
  return utf8;
}

void HoldStopRequests() {
  run_thread = GetCurrentThreadId();
  SetConsoleCtrlHandler(OnConsoleStop, TRUE);
}

void ReleaseStopRequests() { SetConsoleCtrlHandler(OnConsoleStop, FALSE); }

void RequestStop() {
  if (HWND button = StopButton()) PostMessageA(button, BM_CLICK, 0, 0);
}

bool StandardErrorIsTerminal() { return _isatty(_fileno(stderr)) != 0; }

// The C runtime's environment, which the plug-in's getenv reads (both use
// the system's msvcrt).
void SetEnvironmentValue(const std::string& name, const std::string& value) {
  _putenv_s(name.c_str(), value.c_str());
}

std::string PluginSetting(const std::string& plugin_path, const std::string& section,
                          const std::string& key) {
  const std::size_t separator = plugin_path.find_last_of("\\/");
  const std::string folder =
      separator == std::string::npos ? "." : plugin_path.substr(0, separator);
  char value[2048];
  DWORD length = GetPrivateProfileStringA(section.c_str(), key.c_str(), "", value,
                                          sizeof(value), (folder + "\\orvel.ini").c_str());
  return std::string(value, length);
}

}  // namespace korvane
