// The platform on Windows: the system's module loader, WinINet for downloads
// (download_windows.cpp), MessageBoxA, the Win32 file and initialisation-file
// functions, and the calling thread's message queue.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/system/file_windows.h"
#include "platform/platform.h"
#include "platform/shift_jis_utf8.h"
#include "platform/system/system_downloader.h"
#include "platform/system/system_workers.h"
#include "text/text.h"

extern "C" IMAGE_DOS_HEADER __ImageBase;  // this module's own image

namespace orvel {

namespace {

std::string ModuleFileName(HMODULE module) {
  std::string name(MAX_PATH, '\0');
  for (;;) {
    DWORD length = GetModuleFileNameA(module, name.data(), static_cast<DWORD>(name.size()));
    if (length == 0) return std::string();
    if (length < name.size()) {
      name.resize(length);
      return name;
    }
    name.resize(name.size() * 2);
  }
}

// The part of a Shift-JIS path before its last separator. A 0x5C that is the
// second byte of a double-byte character is not a separator.
std::string FolderOf(std::string_view path) {
  std::size_t last_separator = std::string_view::npos;
  for (std::size_t i = 0; i < path.size(); ++i) {
    unsigned char byte = static_cast<unsigned char>(path[i]);
    if (IsLeadByte(byte)) {
      ++i;
    } else if (byte == '\\' || byte == '/') {
      last_separator = i;
    }
  }
  if (last_separator == std::string_view::npos) return ".";
  return std::string(path.substr(0, last_separator));
}

// The name of the running executable without folder and extension: the
// caption of the toolkit's simple messages.
std::string ApplicationTitle() {
  std::string path = ModuleFileName(nullptr);
  std::string folder = FolderOf(path);
  std::string name = folder == "." ? path : path.substr(folder.size() + 1);
  std::size_t dot = name.rfind('.');
  if (dot != std::string::npos && dot > 0) name.erase(dot);
  return name;
}

// Tests cannot answer a message box: when ORVEL_MESSAGE_LOG names a file,
// each message is appended to it (UTF-8, one per line) and written to
// standard error, as on POSIX, instead of being shown.
bool LogInsteadOfShowing(std::string_view text) {
  const char* log = std::getenv("ORVEL_MESSAGE_LOG");
  if (log == nullptr || log[0] == '\0') return false;
  std::string line = Utf8FromShiftJis(text) + "\n";
  HANDLE file = CreateFileA(log, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file != INVALID_HANDLE_VALUE) {
    WriteAll(file, line);
    CloseHandle(file);
  }
  std::string error_line = "orvel: " + line;
  std::fwrite(error_line.data(), 1, error_line.size(), stderr);
  std::fflush(stderr);
  return true;
}

// A page written straight to its file, which is made when the download
// begins, as the host's own download would leave it.
class PageFile : public PageSink {
 public:
  explicit PageFile(std::string path) : path_(std::move(path)) {}
  ~PageFile() override { Close(); }

  bool Begin() override {
    Close();
    file_ = CreateFileA(path_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                        FILE_ATTRIBUTE_NORMAL, nullptr);
    return file_ != INVALID_HANDLE_VALUE;
  }
  bool Write(std::string_view bytes) override {
    return file_ != INVALID_HANDLE_VALUE && WriteAll(file_, bytes);
  }
  bool Finish() override {
    if (file_ == INVALID_HANDLE_VALUE) return false;
    const bool closed = CloseHandle(file_) != 0;
    file_ = INVALID_HANDLE_VALUE;
    return closed;
  }
  void Discard() override {
    Close();
    DeleteFileA(path_.c_str());
  }

 private:
  void Close() {
    if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
    file_ = INVALID_HANDLE_VALUE;
  }

  std::string path_;
  HANDLE file_ = INVALID_HANDLE_VALUE;
};

// The calendar time of a file time.
std::chrono::system_clock::time_point TimeOf(const FILETIME& time) {
  // 100-nanosecond steps since 1601, of which 11644473600 seconds before 1970.
  const ULONGLONG steps = (static_cast<ULONGLONG>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
  const long long seconds = static_cast<long long>(steps / 10000000ULL) - 11644473600LL;
  return std::chrono::system_clock::time_point(std::chrono::seconds(seconds));
}

class WindowsPlatform : public Platform {
 public:
  ModuleHandle LoadModule(const std::string& path) override {
    return LoadLibraryA(path.c_str());
  }

  void* FindSymbol(ModuleHandle module, const char* name) override {
    if (module == nullptr) return nullptr;
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(module), name));
  }

  void ReleaseModule(ModuleHandle module) override {
    if (module != nullptr) FreeLibrary(static_cast<HMODULE>(module));
  }

  std::string ExecutableFolder() override { return FolderOf(ModuleFileName(nullptr)); }

  std::string PluginFolder() override {
    return FolderOf(ModuleFileName(reinterpret_cast<HMODULE>(&__ImageBase)));
  }

  std::unique_ptr<Downloader> OpenDownloader(const DownloadSettings& settings,
                                             DownloadWaiting waiting) override {
    return OpenSystemDownloader(settings, std::move(waiting));
  }

  std::unique_ptr<Workers> StartWorkers(int count) override {
    return StartSystemWorkers(count);
  }

  void ShowErrorMessage(std::string_view text) override {
    if (LogInsteadOfShowing(text)) return;
    std::string message(text);
    MessageBoxA(nullptr, message.c_str(), nullptr, MB_ICONERROR | MB_OK);
  }

  void ShowMessage(std::string_view text) override {
    if (LogInsteadOfShowing(text)) return;
    std::string message(text);
    std::string title = ApplicationTitle();
    MessageBoxA(nullptr, message.c_str(), title.c_str(), MB_OK);
  }

  bool FileExists(const std::string& path) override {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
  }

  // A trailing separator is allowed ("C:\work\" names the folder).
  bool FolderExists(const std::string& path) override {
    DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  }

  bool RemoveFile(const std::string& path) override { return DeleteFileA(path.c_str()) != 0; }

  bool ReadWholeFile(const std::string& path, std::string* contents) override {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    contents->clear();
    char buffer[65536];
    bool read = true;
    for (;;) {
      DWORD count = 0;
      if (!ReadFile(file, buffer, sizeof(buffer), &count, nullptr)) {
        read = false;
        break;
      }
      if (count == 0) break;
      contents->append(buffer, count);
    }
    CloseHandle(file);
    return read;
  }

  bool AppendToFile(const std::string& path, std::string_view contents) override {
    HANDLE file = CreateFileA(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    bool written = WriteAll(file, contents);
    return CloseHandle(file) != 0 && written;
  }

  bool WriteWholeFile(const std::string& path, std::string_view contents) override {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    bool written = WriteAll(file, contents);
    written = CloseHandle(file) != 0 && written;
    // A file cut short by a full disk would be imported as if it were whole.
    if (!written) DeleteFileA(path.c_str());
    return written;
  }

  std::unique_ptr<PageSink> OpenPageFile(const std::string& path) override {
    return std::make_unique<PageFile>(path);
  }

  // MoveFileExA, not the C runtime's rename, which fails when `to` exists.
  bool ReplaceFile(const std::string& from, const std::string& to) override {
    return MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
  }

  // Each folder on the way, at every separator that is not the second byte
  // of a double-byte character.
  bool CreateFolders(const std::string& path) override {
    for (std::size_t i = 0; i < path.size(); ++i) {
      const unsigned char byte = static_cast<unsigned char>(path[i]);
      if (IsLeadByte(byte)) {
        ++i;
      } else if ((byte == '\\' || byte == '/') && i > 0 && path[i - 1] != ':') {
        CreateDirectoryA(path.substr(0, i).c_str(), nullptr);
      }
    }
    CreateDirectoryA(path.c_str(), nullptr);
    return FolderExists(path);
  }

  std::vector<FolderEntry> ListFolder(const std::string& path) override {
    std::vector<FolderEntry> entries;
    std::string pattern = path;
    if (!pattern.empty() && pattern.back() != '\\' && pattern.back() != '/') pattern += '\\';
    pattern += '*';
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return entries;
    do {
      const std::string name = found.cFileName;
      if (name == "." || name == "..") continue;
      FolderEntry entry;
      entry.name = name;
      entry.is_folder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
      entry.size = (static_cast<std::uint64_t>(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
      entry.modified = TimeOf(found.ftLastWriteTime);
      entries.push_back(std::move(entry));
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return entries;
  }

  std::string ReadIniString(const std::string& path, const std::string& section,
                            const std::string& key,
                            const std::string& default_value) override {
    char value[2048];
    DWORD length = GetPrivateProfileStringA(section.c_str(), key.c_str(),
                                            default_value.c_str(), value, sizeof(value),
                                            path.c_str());
    return std::string(value, strnlen(value, length));
  }

  // Stop requests reach the stop button as window messages, so nothing is
  // left for the caller to act on. A quit request is put back for the host's
  // own message loop.
  bool DeliverPendingMessages() override {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_QUIT) {
        PostQuitMessage(static_cast<int>(message.wParam));
        break;
      }
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
    return false;
  }

  char PathSeparator() const override { return '\\'; }

  // msvcrt's environment, which korvane.exe sets with _putenv_s.
  std::string EnvironmentValue(const char* name) override {
    const char* value = std::getenv(name);
    return value == nullptr ? std::string() : std::string(value);
  }

  std::chrono::milliseconds SteadyNow() override {
    return std::chrono::milliseconds(static_cast<std::int64_t>(GetTickCount64()));
  }

  std::chrono::system_clock::time_point WallClock() override {
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    return TimeOf(now);
  }

  void Sleep(std::chrono::milliseconds time) override {
    if (time.count() <= 0) return;
    ::Sleep(static_cast<DWORD>(std::min<std::int64_t>(time.count(), INFINITE - 1)));
  }
};

}  // namespace

Platform& Platform::Default() {
  static WindowsPlatform* const platform = new WindowsPlatform();
  return *platform;
}

}  // namespace orvel
