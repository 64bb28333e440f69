/*
 * Gives tests an in-memory platform whose state lives in FakePlatform's public fields, which tests
 * set up and then inspect. A download goes through the shared client policy to a transport that
 * records each request, takes its answer from a per-URL queue, then the store map, else a 404. It
 * advances the fake clock and writes the body into the files map through a page file. Workers run
 * posted tasks on the waiting thread, one per wait. Counters of open downloaders, live workers and
 * loaded modules let a test check that each one is released.
 */
#include "platform/platform_fake.h"

#include <algorithm>
#include <deque>
#include <utility>

#include "platform/download_client.h"
#include "platform/ini_reader.h"

namespace orvel {

namespace {

// The fake store as a transport behind the clients' shared policy.
class FakeDownloader : public ClientDownloader {
 public:
  FakeDownloader(FakePlatform& platform, const DownloadSettings& settings, DownloadWaiting waiting)
      : ClientDownloader(settings, std::move(waiting)), platform_(platform) {
    ++platform_.open_downloaders;
  }
  ~FakeDownloader() override { --platform_.open_downloaders; }

 private:
  TransportAnswer Transfer(const std::string& url, PageSink& sink,
                           std::chrono::milliseconds allowed) override {
    // Recorded before any outcome, so stopped and failed requests also appear, each with its fake
    // start time and the time it was allowed.
    platform_.downloads.push_back(url);
    platform_.download_starts.push_back(platform_.clock);
    platform_.time_limits.push_back(allowed);
    if (platform_.on_download) platform_.on_download(url);
    FakePlatform::StoreAnswer answer;
    auto in_turn = platform_.answers_in_turn.find(url);
    auto stored = platform_.store.find(url);
    // Queued answers come first; once a URL's queue is used up, later requests get its stored
    // answer. With [503, 200] queued and a stored page, the third request gets the stored one.
    if (in_turn != platform_.answers_in_turn.end() && !in_turn->second.empty()) {
      answer = in_turn->second.front();
      in_turn->second.pop_front();
    } else if (stored != platform_.store.end()) {
      answer = stored->second;
    } else {
      answer.fails = true;  // an unknown URL: 404
      answer.failure = DownloadFailure::kHttpStatus;
      answer.status = 404;
    }
    // The time passes before the stop check, so a stopped request still costs its duration.
    platform_.clock += answer.duration;
    TransportAnswer result;
    // As a real client asks while it waits for the store.
    platform_.downloading = url;
    const bool stop = waiting().Watched() && waiting().StopRequested();
    platform_.downloading.clear();
    if (stop) {
      result.failure = DownloadFailure::kStopped;
      return result;
    }
    result.retry_after = answer.retry_after;
    // A successful answer always counts as connected; a failing one only when the test says so.
    result.connected = !answer.fails || answer.connected;
    if (answer.fails) {
      // A status of 400 or more is the shared policy's to judge.
      if (answer.failure != DownloadFailure::kHttpStatus) result.failure = answer.failure;
      result.status = answer.status;
      return result;
    }
    result.status = 200;
    // The body goes to the sink in one piece, with status 200 on success.
    if (!sink.Write(answer.body)) {
      result.failure = DownloadFailure::kOther;
      return result;
    }
    result.bytes = answer.body.size();
    return result;
  }

  FakePlatform& platform_;
};

// A page kept in the files map.
class FakePageFile : public PageSink {
 public:
  FakePageFile(FakePlatform& platform, std::string path)
      : platform_(platform), path_(std::move(path)) {}

  bool Begin() override {
    // A failed Begin makes Download skip the transfer and report a failure.
    if (platform_.unwritable_files.count(path_) != 0) return false;
    // Makes the entry even for an empty page, so that Finish finds it.
    platform_.files[path_].clear();
    platform_.modified_times[path_] = platform_.wall_clock;
    return true;
  }
  bool Write(std::string_view bytes) override {
    platform_.files[path_].append(bytes);
    return true;
  }
  // True only while the page's entry survives, i.e. nothing removed it after Begin.
  bool Finish() override { return platform_.files.count(path_) != 0; }
  void Discard() override { platform_.files.erase(path_); }

 private:
  FakePlatform& platform_;
  std::string path_;
};

// Tasks run on the host's thread when it waits for them, one a wait, in the
// order the test picks.
class FakeWorkers : public Workers {
 public:
  FakeWorkers(FakePlatform& platform, int count) : platform_(platform) {
    platform_.started_workers += count;
    ++platform_.live_workers;
  }
  ~FakeWorkers() override { --platform_.live_workers; }

  void Post(std::function<void()> task) override {
    waiting_.push_back(std::move(task));
    // Keeps the largest queue length seen.
    platform_.most_tasks_waiting = std::max(platform_.most_tasks_waiting, waiting_.size());
  }

  void WaitForAny(std::chrono::milliseconds time) override {
    // With nothing queued, the wait is a sleep, which moves the fake clock.
    if (waiting_.empty()) {
      platform_.Sleep(time);
      return;
    }
    std::size_t next = platform_.pick_task ? platform_.pick_task(waiting_.size()) : 0;
    // An index out of range falls back to the oldest task: picking 5 of 3 runs the first.
    if (next >= waiting_.size()) next = 0;
    std::function<void()> task = std::move(waiting_[next]);
    // Removed before it runs, so a task that posts or waits again never meets itself in the queue.
    waiting_.erase(waiting_.begin() + static_cast<std::ptrdiff_t>(next));
    task();
  }

 private:
  FakePlatform& platform_;
  std::deque<std::function<void()>> waiting_;
};

// Only its address matters, as a handle distinct from nullptr.
int host_module_token;  // the address handed out as the host module

}  // namespace

Platform::ModuleHandle FakePlatform::LoadModule(const std::string& path) {
  last_loaded_module_path = path;
  // A missing host fails without changing the count of loaded modules.
  if (!host_module_exists) return nullptr;
  ++loaded_modules;
  return &host_module_token;
}

void* FakePlatform::FindSymbol(ModuleHandle /*module*/, const char* name) {
  auto symbol = host_symbols.find(name);
  return symbol == host_symbols.end() ? nullptr : symbol->second;
}

void FakePlatform::ReleaseModule(ModuleHandle /*module*/) { --loaded_modules; }

std::unique_ptr<Downloader> FakePlatform::OpenDownloader(const DownloadSettings& settings,
                                                         DownloadWaiting waiting) {
  return std::make_unique<FakeDownloader>(*this, settings, std::move(waiting));
}

std::unique_ptr<Workers> FakePlatform::StartWorkers(int count) {
  return std::make_unique<FakeWorkers>(*this, count);
}

void FakePlatform::ShowErrorMessage(std::string_view text) { error_messages.emplace_back(text); }

void FakePlatform::ShowMessage(std::string_view text) { messages.emplace_back(text); }

bool FakePlatform::FileExists(const std::string& path) {
  // An unreadable file exists even though the files map lacks it.
  return files.count(path) != 0 || unreadable_files.count(path) != 0;
}

bool FakePlatform::FolderExists(const std::string& path) {
  // Every folder exists unless the test marks it missing and it has not been made.
  return missing_folders.count(path) == 0 || made_folders.count(path) != 0;
}

bool FakePlatform::RemoveFile(const std::string& path) {
  modified_times.erase(path);
  return files.erase(path) != 0;
}

bool FakePlatform::ReadWholeFile(const std::string& path, std::string* contents) {
  if (unreadable_files.count(path) != 0) return false;
  auto file = files.find(path);
  if (file == files.end()) return false;
  *contents = file->second;
  return true;
}

bool FakePlatform::WriteWholeFile(const std::string& path, std::string_view contents) {
  if (unwritable_files.count(path) != 0) return false;
  files[path] = std::string(contents);
  modified_times[path] = wall_clock;
  return true;
}

bool FakePlatform::AppendToFile(const std::string& path, std::string_view contents) {
  if (unwritable_files.count(path) != 0) return false;
  files[path].append(contents);
  modified_times[path] = wall_clock;
  return true;
}

std::unique_ptr<PageSink> FakePlatform::OpenPageFile(const std::string& path) {
  return std::make_unique<FakePageFile>(*this, path);
}

bool FakePlatform::ReplaceFile(const std::string& from, const std::string& to) {
  auto file = files.find(from);
  // Fails when the source is missing, the target is unwritable, or the target is a made folder.
  if (file == files.end() || unwritable_files.count(to) != 0 || made_folders.count(to) != 0) {
    return false;
  }
  std::string contents = std::move(file->second);
  files.erase(file);
  files[to] = std::move(contents);
  // The moved file keeps its source's time, or takes the wall clock when it had none.
  modified_times[to] = modified_times.count(from) != 0 ? modified_times[from] : wall_clock;
  modified_times.erase(from);
  return true;
}

bool FakePlatform::CreateFolders(const std::string& path) {
  made_folders.insert(path);
  return true;
}

// Files and made folders directly inside the folder, of size and time as
// held.
std::vector<Platform::FolderEntry> FakePlatform::ListFolder(const std::string& path) {
  std::vector<FolderEntry> entries;
  // Only direct children count: for "a", "a/b.txt" is listed, while "a/c/d" and "a/" itself are
  // not.
  const std::string prefix = path.ends_with('/') ? path : path + "/";
  auto inside = [&](const std::string& name) {
    return name.starts_with(prefix) && name.size() > prefix.size() &&
           name.find('/', prefix.size()) == std::string::npos;
  };
  for (const auto& [name, contents] : files) {
    if (!inside(name)) continue;
    FolderEntry entry;
    entry.name = name.substr(prefix.size());
    entry.size = contents.size();
    auto time = modified_times.find(name);
    entry.modified = time != modified_times.end() ? time->second : wall_clock;
    entries.push_back(std::move(entry));
  }
  for (const std::string& folder : made_folders) {
    if (!inside(folder)) continue;
    FolderEntry entry;
    entry.name = folder.substr(prefix.size());
    entry.is_folder = true;
    entry.modified = wall_clock;
    entries.push_back(std::move(entry));
  }
  return entries;
}

std::string FakePlatform::ReadIniString(const std::string& path, const std::string& section,
                                        const std::string& key, const std::string& default_value) {
  auto file = files.find(path);
  // A missing file gives only the default, passed through IniDefaultValue.
  if (file == files.end()) return IniDefaultValue(default_value);
  return ReadIniValue(file->second, section, key, default_value);
}

std::string FakePlatform::EnvironmentValue(const char* name) {
  auto value = environment.find(name);
  return value == environment.end() ? std::string() : value->second;
}

void FakePlatform::Sleep(std::chrono::milliseconds time) {
  sleeps.push_back(time);
  // Every sleep is recorded, but only a positive one moves the clock.
  if (time.count() > 0) clock += time;
}

// Without a pending_stop callback, no stop is ever pending.
bool FakePlatform::DeliverPendingMessages() { return pending_stop ? pending_stop() : false; }

}  // namespace orvel
