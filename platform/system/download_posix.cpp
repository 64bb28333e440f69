// The download client on POSIX: libcurl, one handle for a run, so that its
// connection serves every request. libcurl asks for compressed pages and
// hands the body over as it came; BodyDecoder decodes it, as on Windows.
#include <curl/curl.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>

#include "platform/body_decoder.h"
#include "platform/download_client.h"
#include "platform/response_headers.h"
#include "platform/system/system_downloader.h"

namespace orvel {

namespace {

// What the callbacks of one transfer share.
struct TransferState {
  PageSink* sink;
  const DownloadSettings* settings;
  const DownloadWaiting* waiting;
  ResponseHeaders headers;               // of the latest answer
  std::unique_ptr<BodyDecoder> decoder;  // from the first byte of the body
};

size_t TakeHeaderLine(char* data, size_t size, size_t count, void* transfer_data) {
  auto* transfer = static_cast<TransferState*>(transfer_data);
  transfer->headers.AddLine(std::string_view(data, size * count));
  return size * count;
}

// The body of an answer that is not the page (an error page, a redirect) is
// not kept. Answering less than was given ends the transfer.
size_t TakeBody(char* data, size_t size, size_t count, void* transfer_data) {
  auto* transfer = static_cast<TransferState*>(transfer_data);
  const std::string_view bytes(data, size * count);
  if (!transfer->headers.BodyIsPage()) return bytes.size();
  if (transfer->decoder == nullptr) {
    PageSink* sink = transfer->sink;
    transfer->decoder = std::make_unique<BodyDecoder>(
        transfer->headers.content_encoding, transfer->settings->max_body_bytes,
        [sink](std::string_view decoded) { return sink->Write(decoded); });
  }
  return transfer->decoder->Add(bytes) ? bytes.size() : 0;
}

// libcurl calls this at least once a second while a transfer waits, so a
// stop request is taken within a second even from a store that says nothing.
int TakeStopRequest(void* transfer_data, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  const auto* transfer = static_cast<const TransferState*>(transfer_data);
  return transfer->waiting->StopRequested() ? 1 : 0;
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

// Whether the transfer got through to the store: the TLS handshake (for
// http the connection) done. A connection kept from an earlier request
// counts, its times being just above zero.
bool Connected(CURL* handle) {
  curl_off_t connect_time = 0;
  curl_off_t handshake_time = 0;
  const char* scheme = nullptr;
  curl_easy_getinfo(handle, CURLINFO_CONNECT_TIME_T, &connect_time);
  curl_easy_getinfo(handle, CURLINFO_APPCONNECT_TIME_T, &handshake_time);
  curl_easy_getinfo(handle, CURLINFO_SCHEME, &scheme);
  const bool secure = scheme != nullptr && std::string_view(scheme).size() == 5;  // "https"
  return secure ? handshake_time > 0 : connect_time > 0;
}

class CurlDownloader : public ClientDownloader {
 public:
  CurlDownloader(const DownloadSettings& settings, DownloadWaiting waiting)
      : ClientDownloader(settings, std::move(waiting)) {
    static std::once_flag global_init;
    std::call_once(global_init, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    handle_ = curl_easy_init();
  }
  ~CurlDownloader() override {
    if (handle_ != nullptr) curl_easy_cleanup(handle_);
  }

 private:
  TransportAnswer Transfer(const std::string& url, PageSink& sink,
                           std::chrono::milliseconds allowed) override {
    TransportAnswer answer;
    if (handle_ == nullptr) {
      answer.failure = DownloadFailure::kOther;
      return answer;
    }
    const DownloadSettings& settings = this->settings();
    TransferState transfer{&sink, &settings, &waiting(), ResponseHeaders(), nullptr};
    // The same handle for every request keeps its connection alive.
    curl_easy_setopt(handle_, CURLOPT_URL, url.c_str());
    curl_easy_setopt(handle_, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle_, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle_, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(handle_, CURLOPT_MAXREDIRS, static_cast<long>(settings.max_redirects));
    // libcurl refuses a longer time-out and keeps its own default instead
    // (300 seconds to connect, no limit on the whole request).
    curl_easy_setopt(handle_, CURLOPT_CONNECTTIMEOUT,
                     static_cast<long>(std::chrono::duration_cast<std::chrono::seconds>(
                                           DownloadSettings::WithinLongestTimeout(
                                               settings.connect_timeout))
                                           .count()));
    curl_easy_setopt(handle_, CURLOPT_TIMEOUT_MS, static_cast<long>(allowed.count()));
    curl_easy_setopt(handle_, CURLOPT_USERAGENT,
                     settings.user_agent.empty() ? nullptr : settings.user_agent.c_str());
    // Asked for, never decoded by libcurl: BodyDecoder notices a stream cut
    // short, which libcurl takes for a whole page.
    curl_easy_setopt(handle_, CURLOPT_ACCEPT_ENCODING, std::string(kAcceptedEncodings).c_str());
    curl_easy_setopt(handle_, CURLOPT_HTTP_CONTENT_DECODING, 0L);
    curl_easy_setopt(handle_, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle_, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(handle_, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!settings.ca_file.empty()) {
      curl_easy_setopt(handle_, CURLOPT_CAINFO, settings.ca_file.c_str());
    }
    curl_easy_setopt(handle_, CURLOPT_HEADERFUNCTION, TakeHeaderLine);
    curl_easy_setopt(handle_, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(handle_, CURLOPT_WRITEFUNCTION, TakeBody);
    curl_easy_setopt(handle_, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(handle_, CURLOPT_NOPROGRESS, waiting().Watched() ? 0L : 1L);
    curl_easy_setopt(handle_, CURLOPT_XFERINFOFUNCTION, TakeStopRequest);
    curl_easy_setopt(handle_, CURLOPT_XFERINFODATA, &transfer);
    const CURLcode code = curl_easy_perform(handle_);
    long status = 0;
    curl_easy_getinfo(handle_, CURLINFO_RESPONSE_CODE, &status);
    answer.status = static_cast<int>(status);
    answer.connected = Connected(handle_);
    answer.retry_after = transfer.headers.retry_after;
    BodyDecoder* decoder = transfer.decoder.get();
    if (decoder != nullptr) answer.bytes = decoder->decoded_bytes();
    if (code == CURLE_WRITE_ERROR && decoder != nullptr &&
        decoder->failure() != DownloadFailure::kNone) {
      answer.failure = decoder->failure();
    } else if (code == CURLE_RECV_ERROR && decoder != nullptr) {
      // A connection lost once the body had begun: the page was cut short.
      answer.failure = DownloadFailure::kBodyCutShort;
    } else if (code != CURLE_OK) {
      answer.failure = FailureOf(code);
    } else if (status > 0 && status < 400 && decoder != nullptr) {
      // A page with no body is an empty page.
      answer.failure = decoder->Finish();
    }
    return answer;
  }

  CURL* handle_ = nullptr;
};

}  // namespace

std::unique_ptr<Downloader> OpenSystemDownloader(const DownloadSettings& settings,
                                                 DownloadWaiting waiting) {
  return std::make_unique<CurlDownloader>(settings, std::move(waiting));
}

}  // namespace orvel
