// An in-memory platform for tests: files, a store, a host module and the
// messages shown, all held in maps that a test fills and reads. Its clock
// moves only when a download takes time or the code sleeps; it serves one
// thread.
#ifndef ORVEL_PLATFORM_PLATFORM_FAKE_H_
#define ORVEL_PLATFORM_PLATFORM_FAKE_H_

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace orvel {

class FakePlatform : public Platform {
 public:
  // What the fake store answers for a URL: the body, or a failed download
  // (which leaves no file, as the real download does).
  struct StoreAnswer {
    std::string body;
    bool fails = false;
    DownloadFailure failure = DownloadFailure::kRefused;  // when it fails
    int status = 0;
    std::optional<std::chrono::seconds> retry_after;
    std::chrono::milliseconds duration{0};  // how far the answer moves the clock on
    // Whether a failed answer got through to the store first (a time-out
    // while it said nothing, say); a page always has.
    bool connected = false;
  };

  std::string executable_folder = "/host";
  std::string plugin_folder = "/plugin";
  std::map<std::string, std::string> files;        // path -> contents
  std::map<std::string, bool> unreadable_files;    // exists, cannot be read
  std::map<std::string, bool> unwritable_files;    // cannot be written
  std::map<std::string, bool> missing_folders;     // every other folder exists
  std::set<std::string> made_folders;              // by CreateFolders; listed as folders
  // path -> when it was last written (the wall clock then); ListFolder gives
  // the wall clock for a file not in here.
  std::map<std::string, std::chrono::system_clock::time_point> modified_times;
  std::map<std::string, std::string> environment;  // name -> value
  std::map<std::string, StoreAnswer> store;        // URL -> answer
  // URL -> answers given one by one before the one in `store`.
  std::map<std::string, std::deque<StoreAnswer>> answers_in_turn;
  std::map<std::string, void*> host_symbols;  // name -> address
  bool host_module_exists = true;
  std::chrono::milliseconds clock{0};  // moved on only by Sleep and downloads
  std::chrono::system_clock::time_point wall_clock =
      std::chrono::system_clock::time_point(std::chrono::hours(24 * 365 * 56));

  // Observations.
  std::vector<std::string> downloads;                      // URLs, in order
  std::vector<std::chrono::milliseconds> download_starts;  // the clock at each download
  std::vector<std::chrono::milliseconds> time_limits;      // each download's
  std::vector<std::chrono::milliseconds> sleeps;           // Sleep's arguments, in order
  std::vector<std::string> error_messages;                 // ShowErrorMessage texts
  std::vector<std::string> messages;                       // ShowMessage texts
  int loaded_modules = 0;                                  // loads minus releases
  int open_downloaders = 0;

  // Called by DeliverPendingMessages; answers whether a stop is requested.
  // It is asked at the per-code step and while a download waits, when
  // `downloading` names the URL.
  std::function<bool()> pending_stop;
  std::string downloading;
  // Called at every download, before it is answered.
  std::function<void(const std::string& url)> on_download;
  // The workers' tasks run on the calling thread when it waits for them:
  // this picks which of the `waiting` tasks runs next (0 is the first
  // posted); unset, they run in the order posted.
  std::function<std::size_t(std::size_t waiting)> pick_task;
  int started_workers = 0;  // threads asked for, over all runs
  int live_workers = 0;     // workers made and not yet ended
  std::size_t most_tasks_waiting = 0;  // tasks posted and not yet run, at most

  ModuleHandle LoadModule(const std::string& path) override;
  void* FindSymbol(ModuleHandle module, const char* name) override;
  void ReleaseModule(ModuleHandle module) override;
  std::string ExecutableFolder() override { return executable_folder; }
  std::string PluginFolder() override { return plugin_folder; }
  std::unique_ptr<Downloader> OpenDownloader(const DownloadSettings& settings,
                                             DownloadWaiting waiting) override;
  std::unique_ptr<Workers> StartWorkers(int count) override;
  void ShowErrorMessage(std::string_view text) override;
  void ShowMessage(std::string_view text) override;
  bool FileExists(const std::string& path) override;
  bool FolderExists(const std::string& path) override;
  bool RemoveFile(const std::string& path) override;
  bool ReadWholeFile(const std::string& path, std::string* contents) override;
  bool WriteWholeFile(const std::string& path, std::string_view contents) override;
  bool AppendToFile(const std::string& path, std::string_view contents) override;
  std::unique_ptr<PageSink> OpenPageFile(const std::string& path) override;
  bool ReplaceFile(const std::string& from, const std::string& to) override;
  bool CreateFolders(const std::string& path) override;
  std::vector<FolderEntry> ListFolder(const std::string& path) override;
  std::string ReadIniString(const std::string& path, const std::string& section,
                            const std::string& key, const std::string& default_value) override;
  bool DeliverPendingMessages() override;
  char PathSeparator() const override { return '/'; }
  std::string EnvironmentValue(const char* name) override;
  std::chrono::milliseconds SteadyNow() override { return clock; }
  std::chrono::system_clock::time_point WallClock() override { return wall_clock; }
  void Sleep(std::chrono::milliseconds time) override;

  std::string last_loaded_module_path;
};

}  // namespace orvel

#endif  // ORVEL_PLATFORM_PLATFORM_FAKE_H_
