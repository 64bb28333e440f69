// The platform on Linux and other POSIX systems: dlopen for modules, libcurl
// for downloads (download_posix.cpp), standard error for message boxes,
// signals for stop requests.
#include <dirent.h>
#include <dlfcn.h>
#include <errno.h>
#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/ini_reader.h"
#include "platform/platform.h"
#include "platform/shift_jis_utf8.h"
#include "platform/system/system_downloader.h"
#include "platform/system/system_workers.h"

namespace orvel {

namespace {

// Resolves links and relative parts. It is empty when the path does not exist or cannot be
// resolved, so two failures never compare as a match with a real path.
std::string RealPath(const std::string& path) {
  char resolved[PATH_MAX];
  if (realpath(path.c_str(), resolved) == nullptr) return std::string();
  return resolved;
}

// The text before the last slash: "/usr/lib/x.so" gives "/usr/lib", "/x" gives "/", and a bare
// "x.so" or an empty path gives ".".
std::string FolderOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// Only files: a device or other special file at the path stays, as the
// Windows deletion leaves it.
bool RemoveRegularFile(const std::string& path) {
  struct stat status;
  // lstat, not stat, so a symbolic link is judged and unlinked itself and the file it points to is
  // untouched.
  if (lstat(path.c_str(), &status) != 0) return false;
  if (!S_ISREG(status.st_mode) && !S_ISLNK(status.st_mode)) return false;
  return unlink(path.c_str()) == 0;
}

// A page written straight to its file, which is made when the download
// begins, as the host's own download would leave it.
class PageFile : public PageSink {
 public:
  explicit PageFile(std::string path) : path_(std::move(path)) {}
  // A page neither finished nor discarded is closed here but left on disk.
  ~PageFile() override { Close(); }

  bool Begin() override {
    // Begin may be called again to restart. The open file is closed first, and "wb" truncates what
    // an earlier attempt left.
    Close();
    file_ = std::fopen(path_.c_str(), "wb");
    return file_ != nullptr;
  }
  bool Write(std::string_view bytes) override {
    // Fails before Begin and after Finish or Discard, and a short fwrite counts as failure.
    return file_ != nullptr && std::fwrite(bytes.data(), 1, bytes.size(), file_) == bytes.size();
  }
  bool Finish() override {
    if (file_ == nullptr) return false;
    // fflush first, so a write error held in the buffer shows up. The fclose result is kept as
    // well, since closing can also fail on the last write.
    bool written = std::fflush(file_) == 0 && !std::ferror(file_);
    written = std::fclose(file_) == 0 && written;
    file_ = nullptr;
    return written;
  }
  void Discard() override {
    Close();
    // Closes without checking for errors, then deletes the partial page. The unlink result is not
    // checked.
    unlink(path_.c_str());
  }

 private:
  void Close() {
    if (file_ != nullptr) std::fclose(file_);
    file_ = nullptr;
  }

  std::string path_;
  // Null whenever no page is open. Write and Finish check it, so calls out of order return false.
  FILE* file_ = nullptr;
};

class PosixPlatform : public Platform {
 public:
  ModuleHandle LoadModule(const std::string& path) override {
    std::string resolved = RealPath(path);
    // The running executable itself gives the main program, whose exported
    // symbols are then found.
    if (!resolved.empty() && resolved == RealPath("/proc/self/exe")) {
      return dlopen(nullptr, RTLD_NOW);
    }
    // RTLD_NOW resolves every symbol at load, so a missing one fails here rather than at first
    // call. RTLD_LOCAL keeps this module's symbols from serving later loads.
    return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  }

  void* FindSymbol(ModuleHandle module, const char* name) override {
    // A null handle is stopped here because dlsym gives a null handle a special meaning on some
    // systems.
    if (module == nullptr) return nullptr;
    return dlsym(module, name);
  }

  void ReleaseModule(ModuleHandle module) override {
    if (module != nullptr) dlclose(module);
  }

  std::string ExecutableFolder() override {
    // If /proc/self/exe cannot be resolved, RealPath is empty and FolderOf gives ".".
    return FolderOf(RealPath("/proc/self/exe"));
  }

  std::string PluginFolder() override {
    Dl_info info;
    // dladdr on a function of this file names the object it was loaded from. That is the shared
    // library when built as one, else the executable.
    if (dladdr(reinterpret_cast<void*>(&FolderOf), &info) == 0 ||
        info.dli_fname == nullptr) {
      return ExecutableFolder();
    }
    std::string library = RealPath(info.dli_fname);
    return library.empty() ? ExecutableFolder() : FolderOf(library);
  }

  std::unique_ptr<Downloader> OpenDownloader(const DownloadSettings& settings,
                                             DownloadWaiting waiting) override {
    return OpenSystemDownloader(settings, std::move(waiting));
  }

  std::unique_ptr<Workers> StartWorkers(int count) override {
    return StartSystemWorkers(count);
  }

  void ShowErrorMessage(std::string_view text) override { Show(text); }
  void ShowMessage(std::string_view text) override { Show(text); }

  bool FileExists(const std::string& path) override {
    struct stat status;
    // Any kind of entry counts, folders included. stat follows links, so a dangling link does not
    // exist.
    return stat(path.c_str(), &status) == 0;
  }

  bool FolderExists(const std::string& path) override {
    struct stat status;
    return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
  }

  bool RemoveFile(const std::string& path) override { return RemoveRegularFile(path); }

  bool ReadWholeFile(const std::string& path, std::string* contents) override {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return false;
    contents->clear();
    struct stat status;
    // The size only reserves space, and reading goes on to end of file. A file reporting size
    // zero, or one that grows meanwhile, is still read whole.
    if (fstat(fileno(file), &status) == 0 && status.st_size > 0) {
      contents->reserve(static_cast<std::size_t>(status.st_size));
    }
    char buffer[65536];
    std::size_t count;
    while ((count = std::fread(buffer, 1, sizeof(buffer), file)) > 0) {
      contents->append(buffer, count);
    }
    bool read = !std::ferror(file);
    std::fclose(file);
    return read;
  }

  bool AppendToFile(const std::string& path, std::string_view contents) override {
    FILE* file = std::fopen(path.c_str(), "ab");
    if (file == nullptr) return false;
    bool written = std::fwrite(contents.data(), 1, contents.size(), file) == contents.size();
    // fclose flushes the buffer, so its result carries a write error that fwrite did not report.
    // "ab" makes the file when it is missing.
    return std::fclose(file) == 0 && written;
  }

  bool WriteWholeFile(const std::string& path, std::string_view contents) override {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    bool written = std::fwrite(contents.data(), 1, contents.size(), file) == contents.size();
    // Each step runs even after an earlier failure, so the file is always closed, and the && keeps
    // any failure.
    written = std::fflush(file) == 0 && written;
    written = std::fclose(file) == 0 && written;
    // A file cut short by a full disk would be imported as if it were whole.
    if (!written) RemoveFile(path);
    return written;
  }

  std::unique_ptr<PageSink> OpenPageFile(const std::string& path) override {
    return std::make_unique<PageFile>(path);
  }

  bool ReplaceFile(const std::string& from, const std::string& to) override {
    // rename replaces an existing `to` in one step, but fails when the two paths are on different
    // file systems.
    return std::rename(from.c_str(), to.c_str()) == 0;
  }

  bool CreateFolders(const std::string& path) override {
    if (path.empty()) return false;
    // Makes each prefix that ends before a slash. The search starts at index 1 so a leading "/"
    // gives no empty name. For example, "/a/b" tries "/a", then the last pass, with npos, tries
    // "/a/b". EEXIST at any step is accepted.
    for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
      const std::string folder = path.substr(0, slash);
      if (mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST) return false;
      if (slash == std::string::npos) break;
    }
    // EEXIST is also reported for a plain file of that name, so this check confirms a folder is
    // there.
    return FolderExists(path);
  }

  std::vector<FolderEntry> ListFolder(const std::string& path) override {
    std::vector<FolderEntry> entries;
    DIR* folder = opendir(path.c_str());
    if (folder == nullptr) return entries;
    while (const struct dirent* entry = readdir(folder)) {
      const std::string name = entry->d_name;
      if (name == "." || name == "..") continue;
      struct stat status;
      // Entries whose stat fails, such as ones removed meanwhile or dangling links, are skipped.
      // stat follows links, so a link to a folder lists as a folder.
      if (stat((path + "/" + name).c_str(), &status) != 0) continue;
      FolderEntry listed;
      listed.name = name;
      listed.is_folder = S_ISDIR(status.st_mode);
      listed.size = static_cast<std::uint64_t>(status.st_size);
      listed.modified = std::chrono::system_clock::from_time_t(status.st_mtime);
      entries.push_back(std::move(listed));
    }
    closedir(folder);
    return entries;
  }

  std::string ReadIniString(const std::string& path, const std::string& section,
                            const std::string& key,
                            const std::string& default_value) override {
    std::string contents;
    // An unreadable or missing file is answered from the default alone, without parsing.
    if (!ReadWholeFile(path, &contents)) return IniDefaultValue(default_value);
    return ReadIniValue(contents, section, key, default_value);
  }

  // The host blocks SIGINT and SIGTERM during a run; one that is pending is
  // taken here, without waiting, as a request to stop.
  bool DeliverPendingMessages() override {
    sigset_t stop_signals;
    sigemptyset(&stop_signals);
    sigaddset(&stop_signals, SIGINT);
    sigaddset(&stop_signals, SIGTERM);
    sigset_t pending;
    if (sigpending(&pending) != 0) return false;
    if (!sigismember(&pending, SIGINT) && !sigismember(&pending, SIGTERM)) return false;
    struct timespec no_wait = {0, 0};
    // A zero timeout makes sigtimedwait take one pending stop signal without blocking, so the same
    // signal is not reported again. It returns the signal number, above zero, on success.
    return sigtimedwait(&stop_signals, nullptr, &no_wait) > 0;
  }

  char PathSeparator() const override { return '/'; }

  std::string EnvironmentValue(const char* name) override {
    const char* value = std::getenv(name);
    return value == nullptr ? std::string() : std::string(value);
  }

  std::chrono::milliseconds SteadyNow() override {
    struct timespec now = {0, 0};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // For example, 12 s and 345678901 ns give 12345 ms. CLOCK_MONOTONIC does not jump when the
    // wall clock is set.
    return std::chrono::milliseconds(static_cast<std::int64_t>(now.tv_sec) * 1000 +
                                     now.tv_nsec / 1000000);
  }

  std::chrono::system_clock::time_point WallClock() override {
    return std::chrono::system_clock::now();
  }

  // Woken early by a signal, it sleeps on for the time left.
  void Sleep(std::chrono::milliseconds time) override {
    const std::int64_t milliseconds = time.count();
    if (milliseconds <= 0) return;
    // For example, 1500 ms becomes 1 s and 500000000 ns. nanosleep writes the remainder back into
    // `left` for the next pass.
    struct timespec left = {static_cast<time_t>(milliseconds / 1000),
                            static_cast<long>(milliseconds % 1000) * 1000000};
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
  }

 private:
  // Message boxes do not wait on POSIX: the text goes to standard error and,
  // when ORVEL_MESSAGE_LOG names a file, is appended there for tests.
  static void Show(std::string_view text) {
    // Converted once and used for both outputs.
    std::string utf8 = Utf8FromShiftJis(text);
    std::fprintf(stderr, "orvel: %s\n", utf8.c_str());
    const char* log = std::getenv("ORVEL_MESSAGE_LOG");
    if (log != nullptr && log[0] != '\0') {
      if (FILE* file = std::fopen(log, "ab")) {
        std::fprintf(file, "%s\n", utf8.c_str());
        std::fclose(file);
      }
    }
  }
};

}  // namespace

Platform& Platform::Default() {
  // Made on first use and never deleted, so it stays usable during static destruction.
  static PosixPlatform* const platform = new PosixPlatform();
  return *platform;
}

}  // namespace orvel
