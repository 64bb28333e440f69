// Platform: what the plug-in needs from the operating system and the window
// toolkit, behind one narrow interface. One implementation per platform
// (system/platform_posix.cpp, system/platform_windows.cpp, each with its
// download client); tests swap in a fake.
#ifndef ORVEL_PLATFORM_PLATFORM_H_
#define ORVEL_PLATFORM_PLATFORM_H_

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/download.h"
#include "platform/workers.h"

namespace orvel {

class Platform {
 public:
  using ModuleHandle = void*;

  virtual ~Platform() = default;

  // The platform the plug-in runs on; lives as long as the process.
  static Platform& Default();

  // Modules. A path naming the running executable gives the running program.
  // LoadModule answers nullptr on failure.
  virtual ModuleHandle LoadModule(const std::string& path) = 0;
  virtual void* FindSymbol(ModuleHandle module, const char* name) = 0;
  virtual void ReleaseModule(ModuleHandle module) = 0;

  // The folder of the running executable, without a trailing separator.
  virtual std::string ExecutableFolder() = 0;
  // The folder of the plug-in library itself, without a trailing separator.
  virtual std::string PluginFolder() = 0;

  // A download session. `waiting` says how its waits learn of a stop.
  virtual std::unique_ptr<Downloader> OpenDownloader(const DownloadSettings& settings,
                                                     DownloadWaiting waiting) = 0;

  // `count` threads for downloads ahead of the codes' turns.
  virtual std::unique_ptr<Workers> StartWorkers(int count) = 0;

  // A message box with no owner, the error icon and an OK button.
  virtual void ShowErrorMessage(std::string_view text) = 0;
  // The toolkit's simple modal message: the text and an OK button.
  virtual void ShowMessage(std::string_view text) = 0;

  // Files, named by Shift-JIS paths. Reads and writes are of whole files,
  // byte for byte.
  virtual bool FileExists(const std::string& path) = 0;
  // True when `path` names a folder (a trailing separator is allowed).
  virtual bool FolderExists(const std::string& path) = 0;
  virtual bool RemoveFile(const std::string& path) = 0;
  virtual bool ReadWholeFile(const std::string& path, std::string* contents) = 0;
  virtual bool WriteWholeFile(const std::string& path, std::string_view contents) = 0;
  // Appends to the file, creating it when it is missing.
  virtual bool AppendToFile(const std::string& path, std::string_view contents) = 0;
  // A download's page written to the file at `path`: made or emptied when the
  // download begins, removed when it fails.
  virtual std::unique_ptr<PageSink> OpenPageFile(const std::string& path) = 0;
  // Renames `from` to `to`, replacing a file already there.
  virtual bool ReplaceFile(const std::string& from, const std::string& to) = 0;
  // Makes the folder and any missing folder above it; true when it exists.
  virtual bool CreateFolders(const std::string& path) = 0;

  struct FolderEntry {
    std::string name;  // without the folder
    bool is_folder = false;
    std::uint64_t size = 0;
    std::chrono::system_clock::time_point modified;
  };
  // The entries of a folder, "." and ".." left out; empty when it cannot be
  // read.
  virtual std::vector<FolderEntry> ListFolder(const std::string& path) = 0;

  // An initialisation-file string, with GetPrivateProfileStringA's rules:
  // the default when the file, section or key is missing; at most 2,047 bytes.
  virtual std::string ReadIniString(const std::string& path,
                                    const std::string& section,
                                    const std::string& key,
                                    const std::string& default_value) = 0;

  // Delivers the calling thread's pending window messages. Answers true when
  // a request to stop the run was among them and was not delivered to a
  // window (on POSIX: a pending SIGINT or SIGTERM).
  virtual bool DeliverPendingMessages() = 0;

  // The separator between a folder and a file name in paths.
  virtual char PathSeparator() const = 0;

  // A value of the process's environment; empty when it is not set. On
  // Windows, the C runtime's, which the host may set for the plug-in.
  virtual std::string EnvironmentValue(const char* name) = 0;

  // A steady clock, for pauses between requests and the time a download
  // took; its start means nothing. Any thread may read it.
  virtual std::chrono::milliseconds SteadyNow() = 0;
  // The calendar time, for dates people read and the age of kept pages.
  virtual std::chrono::system_clock::time_point WallClock() = 0;
  // Blocks the calling thread for about `time`.
  virtual void Sleep(std::chrono::milliseconds time) = 0;
};

}  // namespace orvel

#endif  // ORVEL_PLATFORM_PLATFORM_H_
