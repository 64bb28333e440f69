// The download client on POSIX: libcurl, one handle for a run, so that its
// connection serves every request.
#include <curl/curl.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <mutex>
#include <string>

#include "platform/download.h"

namespace orvel {

namespace {

size_t WriteToFile(char* data, size_t size, size_t count, void* file) {
  return std::fwrite(data, size, count, static_cast<FILE*>(file)) * size;
}

class CurlDownloader : public Downloader {
 public:
  explicit CurlDownloader(const DownloadSettings& settings) : settings_(settings) {
    static std::once_flag global_init;
    std::call_once(global_init, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    handle_ = curl_easy_init();
  }
  ~CurlDownloader() override {
    if (handle_ != nullptr) curl_easy_cleanup(handle_);
  }

  // Every way of failing removes the file: whatever an earlier download left
  // at `path` must not pass for this answer.
  bool Download(const std::string& url, const std::string& path) override {
    bool stored = Fetch(url, path);
    if (!stored) unlink(path.c_str());
    return stored;
  }

 private:
  bool Fetch(const std::string& url, const std::string& path) {
    if (handle_ == nullptr) return false;
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    // The same handle for every request keeps its connection alive.
    curl_easy_setopt(handle_, CURLOPT_URL, url.c_str());
    curl_easy_setopt(handle_, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle_, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle_, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(handle_, CURLOPT_MAXREDIRS, static_cast<long>(settings_.max_redirects));
    // libcurl refuses a longer time-out and keeps its own default instead
    // (300 seconds to connect, no limit on the whole request).
    curl_easy_setopt(handle_, CURLOPT_CONNECTTIMEOUT,
                     DownloadSettings::WithinLongestTimeout(settings_.connect_timeout_seconds));
    curl_easy_setopt(handle_, CURLOPT_TIMEOUT,
                     DownloadSettings::WithinLongestTimeout(settings_.timeout_seconds));
    curl_easy_setopt(handle_, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle_, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(handle_, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!settings_.ca_file.empty()) {
      curl_easy_setopt(handle_, CURLOPT_CAINFO, settings_.ca_file.c_str());
    }
    curl_easy_setopt(handle_, CURLOPT_WRITEFUNCTION, WriteToFile);
    curl_easy_setopt(handle_, CURLOPT_WRITEDATA, file);
    CURLcode result = curl_easy_perform(handle_);
    long status = 0;
    curl_easy_getinfo(handle_, CURLINFO_RESPONSE_CODE, &status);
    bool written = std::fflush(file) == 0 && !std::ferror(file);
    written = std::fclose(file) == 0 && written;
    return result == CURLE_OK && status > 0 && status < 400 && written;
  }

  DownloadSettings settings_;
  CURL* handle_ = nullptr;
};

}  // namespace

std::unique_ptr<Downloader> OpenSystemDownloader(const DownloadSettings& settings) {
  return std::make_unique<CurlDownloader>(settings);
}

}  // namespace orvel
