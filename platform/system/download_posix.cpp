// The download client on POSIX: libcurl, one handle for a run, so that its
// connection serves every request. libcurl asks for compressed pages and
// hands the body over as it came; BodyDecoder decodes it, as on Windows.
#include <curl/curl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/body_decoder.h"
#include "platform/response_headers.h"
#include "platform/system/download.h"

namespace orvel {

namespace {

// What the callbacks of one transfer share.
struct Transfer {
  FILE* file;
  const DownloadSettings* settings;
  ResponseHeaders headers;                // of the latest answer
  std::unique_ptr<BodyDecoder> decoder;   // from the first byte of the body
};

size_t TakeHeaderLine(char* data, size_t size, size_t count, void* transfer_data) {
  auto* transfer = static_cast<Transfer*>(transfer_data);
  transfer->headers.AddLine(std::string_view(data, size * count));
  return size * count;
}

// The body of an answer that is not the page (an error page, a redirect) is
// not kept. Answering less than was given ends the transfer.
size_t TakeBody(char* data, size_t size, size_t count, void* transfer_data) {
  auto* transfer = static_cast<Transfer*>(transfer_data);
  const std::string_view bytes(data, size * count);
  if (!transfer->headers.BodyIsPage()) return bytes.size();
  if (transfer->decoder == nullptr) {
    FILE* file = transfer->file;
    transfer->decoder = std::make_unique<BodyDecoder>(
        transfer->headers.content_encoding, transfer->settings->max_body_bytes,
        [file](std::string_view decoded) {
          return std::fwrite(decoded.data(), 1, decoded.size(), file) == decoded.size();
        });
  }
  return transfer->decoder->Add(bytes) ? bytes.size() : 0;
}

// libcurl calls this at least once a second while a transfer waits, so a
// stop request is taken within a second even from a store that says nothing.
int TakeStopRequest(void* transfer_data, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  const auto* transfer = static_cast<const Transfer*>(transfer_data);
  return transfer->settings->stop_requested() ? 1 : 0;
}

DownloadFailure FailureOf(CURLcode code) {
  switch (code) {
    case CURLE_OPERATION_TIMEDOUT:
      return DownloadFailure::kTimeOut;
    case CURLE_COULDNT_CONNECT:
      return DownloadFailure::kRefused;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
      return DownloadFailure::kNameNotResolved;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CONNECT_ERROR:
      return DownloadFailure::kTlsCertificate;
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_TOO_MANY_REDIRECTS:
      return DownloadFailure::kRedirectRefused;
    case CURLE_PARTIAL_FILE:
      return DownloadFailure::kBodyCutShort;
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_GOT_NOTHING:
      return DownloadFailure::kConnectionReset;
    case CURLE_ABORTED_BY_CALLBACK:
      return DownloadFailure::kStopped;
    default:
      return DownloadFailure::kOther;
  }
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
  DownloadResult DownloadWithin(const std::string& url, const std::string& path,
                                long long milliseconds) override {
    DownloadResult result = Fetch(url, path, milliseconds);
    if (!result.ok()) unlink(path.c_str());
    return result;
  }

 private:
  DownloadResult Fetch(const std::string& url, const std::string& path, long long milliseconds) {
    DownloadResult result;
    if (handle_ == nullptr) return result;
    // A stop requested just before the request is not worth a connection.
    if (settings_.stop_requested && settings_.stop_requested()) {
      result.failure = DownloadFailure::kStopped;
      return result;
    }
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return result;
    Transfer transfer{file, &settings_, ResponseHeaders(), nullptr};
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
    long long timeout_milliseconds =
        1000LL * DownloadSettings::WithinLongestTimeout(settings_.timeout_seconds);
    if (milliseconds != kWholeTimeout) {
      timeout_milliseconds = std::clamp<long long>(milliseconds, 1, timeout_milliseconds);
    }
    curl_easy_setopt(handle_, CURLOPT_TIMEOUT_MS, static_cast<long>(timeout_milliseconds));
    curl_easy_setopt(handle_, CURLOPT_USERAGENT,
                     settings_.user_agent.empty() ? nullptr : settings_.user_agent.c_str());
    // Asked for, never decoded by libcurl: BodyDecoder notices a stream cut
    // short, which libcurl takes for a whole page.
    curl_easy_setopt(handle_, CURLOPT_ACCEPT_ENCODING, std::string(kAcceptedEncodings).c_str());
    curl_easy_setopt(handle_, CURLOPT_HTTP_CONTENT_DECODING, 0L);
    curl_easy_setopt(handle_, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle_, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(handle_, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!settings_.ca_file.empty()) {
      curl_easy_setopt(handle_, CURLOPT_CAINFO, settings_.ca_file.c_str());
    }
    curl_easy_setopt(handle_, CURLOPT_HEADERFUNCTION, TakeHeaderLine);
    curl_easy_setopt(handle_, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(handle_, CURLOPT_WRITEFUNCTION, TakeBody);
    curl_easy_setopt(handle_, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(handle_, CURLOPT_NOPROGRESS, settings_.stop_requested ? 0L : 1L);
    curl_easy_setopt(handle_, CURLOPT_XFERINFOFUNCTION, TakeStopRequest);
    curl_easy_setopt(handle_, CURLOPT_XFERINFODATA, &transfer);
    CURLcode code = curl_easy_perform(handle_);
    long status = 0;
    curl_easy_getinfo(handle_, CURLINFO_RESPONSE_CODE, &status);
    bool written = std::fflush(file) == 0 && !std::ferror(file);
    written = std::fclose(file) == 0 && written;
    result.status = static_cast<int>(status);
    result.retry_after_seconds = transfer.headers.retry_after_seconds;
    BodyDecoder* decoder = transfer.decoder.get();
    if (decoder != nullptr) result.bytes = decoder->decoded_bytes();
    if (code == CURLE_WRITE_ERROR && decoder != nullptr &&
        decoder->failure() != DownloadFailure::kNone) {
      result.failure = decoder->failure();
    } else if (code == CURLE_RECV_ERROR && decoder != nullptr) {
      // A connection lost once the body had begun: the page was cut short.
      result.failure = DownloadFailure::kBodyCutShort;
    } else if (code != CURLE_OK) {
      result.failure = FailureOf(code);
    } else if (status >= 400) {
      // The store's error page is not the page asked for: it counts for
      // nothing, as on Windows, where it is never read.
      result.failure = DownloadFailure::kHttpStatus;
      result.bytes = 0;
    } else if (status > 0 && written) {
      // A page with no body is an empty page.
      result.failure = decoder != nullptr ? decoder->Finish() : DownloadFailure::kNone;
    }
    return result;
  }

  DownloadSettings settings_;
  CURL* handle_ = nullptr;
};

}  // namespace

std::unique_ptr<Downloader> OpenSystemDownloader(const DownloadSettings& settings) {
  return std::make_unique<CurlDownloader>(settings);
}

}  // namespace orvel
