#include "platform/platform_fake.h"

#include "platform/ini_reader.h"

namespace orvel {

namespace {

class FakeDownloader : public Downloader {
 public:
  FakeDownloader(FakePlatform& platform, const DownloadSettings& settings)
      : platform_(platform), settings_(settings) {
    ++platform_.open_downloaders;
  }
  ~FakeDownloader() override { --platform_.open_downloaders; }

  DownloadResult DownloadWithin(const std::string& url, const std::string& path,
                                long long milliseconds) override {
    platform_.downloads.push_back(url);
    platform_.download_starts.push_back(platform_.clock_milliseconds);
    platform_.time_limits.push_back(
        milliseconds == kWholeTimeout ? settings_.timeout_seconds * 1000LL : milliseconds);
    if (platform_.on_download) platform_.on_download(url);
    FakePlatform::StoreAnswer answer;
    auto in_turn = platform_.answers_in_turn.find(url);
    auto stored = platform_.store.find(url);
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
    platform_.clock_milliseconds += answer.milliseconds;
    DownloadResult result;
    // As a real client asks while it waits for the store.
    platform_.downloading = url;
    const bool stop = settings_.stop_requested && settings_.stop_requested();
    platform_.downloading.clear();
    if (stop) {
      platform_.files.erase(path);
      result.failure = DownloadFailure::kStopped;
      return result;
    }
    result.retry_after_seconds = answer.retry_after_seconds;
    if (answer.fails) {
      platform_.files.erase(path);
      result.failure = answer.failure;
      result.status = answer.status;
      return result;
    }
    platform_.files[path] = answer.body;
    result.failure = DownloadFailure::kNone;
    result.status = 200;
    result.bytes = answer.body.size();
    return result;
  }

 private:
  FakePlatform& platform_;
  DownloadSettings settings_;
};

int host_module_token;  // the address handed out as the host module

}  // namespace

Platform::ModuleHandle FakePlatform::LoadModule(const std::string& path) {
  last_loaded_module_path = path;
  if (!host_module_exists) return nullptr;
  ++loaded_modules;
  return &host_module_token;
}

void* FakePlatform::FindSymbol(ModuleHandle /*module*/, const char* name) {
  auto symbol = host_symbols.find(name);
  return symbol == host_symbols.end() ? nullptr : symbol->second;
}

void FakePlatform::ReleaseModule(ModuleHandle /*module*/) { --loaded_modules; }

std::unique_ptr<Downloader> FakePlatform::OpenDownloader(const DownloadSettings& settings) {
  return std::make_unique<FakeDownloader>(*this, settings);
}

void FakePlatform::ShowErrorMessage(std::string_view text) {
  error_messages.emplace_back(text);
}

void FakePlatform::ShowMessage(std::string_view text) { messages.emplace_back(text); }

bool FakePlatform::FileExists(const std::string& path) {
  return files.count(path) != 0 || unreadable_files.count(path) != 0;
}

bool FakePlatform::RemoveFile(const std::string& path) {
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
  return true;
}

bool FakePlatform::AppendToFile(const std::string& path, std::string_view contents) {
  if (unwritable_files.count(path) != 0) return false;
  files[path].append(contents);
  return true;
}

std::string FakePlatform::ReadIniString(const std::string& path,
                                        const std::string& section,
                                        const std::string& key,
                                        const std::string& default_value) {
  auto file = files.find(path);
  if (file == files.end()) return IniDefaultValue(default_value);
  return ReadIniValue(file->second, section, key, default_value);
}

void FakePlatform::Sleep(std::int64_t milliseconds) {
  sleeps.push_back(milliseconds);
  if (milliseconds > 0) clock_milliseconds += milliseconds;
}

bool FakePlatform::DeliverPendingMessages() {
  return pending_stop ? pending_stop() : false;
}

}  // namespace orvel
