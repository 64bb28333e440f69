// The download client on Windows: WinINet, one session for a run, each send
// on a thread of its own so that the whole request keeps to its time-out.
// Compressed pages are asked for and decoded here with zlib (BodyDecoder),
// not by WinINet: Wine's WinINet takes a zlib-wrapped deflate body for a
// broken one, and no WinINet says when a compressed body ends short of its
// end, because with its decoding on it hides the body's length.
#include <windows.h>
#include <wininet.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "platform/body_decoder.h"
#include "platform/download_client.h"
#include "platform/response_headers.h"
#include "platform/system/system_downloader.h"

namespace orvel {

namespace {

// As on POSIX, a URL with a space or a control character in it is refused,
// not sent with the character percent-encoded.
bool IsHttpUrl(std::string_view url) {
  for (unsigned char byte : url) {
    if (byte <= 0x20 || byte == 0x7F) return false;
  }
  auto starts_with = [&](std::string_view prefix) {
    return url.size() >= prefix.size() &&
           CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, url.data(),
                          static_cast<int>(prefix.size()), prefix.data(),
                          static_cast<int>(prefix.size())) == CSTR_EQUAL;
  };
  return starts_with("http://") || starts_with("https://");
}

// No cache, no cookies, no dialogs. Redirects are followed here, not by
// WinINet, so that only http and https targets are followed.
constexpr DWORD kRequestFlags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE |
                                INTERNET_FLAG_PRAGMA_NOCACHE | INTERNET_FLAG_NO_COOKIES |
                                INTERNET_FLAG_NO_UI | INTERNET_FLAG_NO_AUTO_REDIRECT |
                                INTERNET_FLAG_KEEP_CONNECTION;

// The parts of an http or https URL that a request needs.
struct UrlParts {
  std::string host;
  INTERNET_PORT port = 0;
  std::string target;  // path and query
  bool secure = false;
};

bool CrackUrl(const std::string& url, UrlParts* parts) {
  char host[INTERNET_MAX_HOST_NAME_LENGTH + 1] = {};
  URL_COMPONENTSA components = {};
  components.dwStructSize = sizeof(components);
  components.lpszHostName = host;
  components.dwHostNameLength = sizeof(host);
  components.dwUrlPathLength = 1;  // pointers into `url`
  components.dwExtraInfoLength = 1;
  if (!InternetCrackUrlA(url.c_str(), static_cast<DWORD>(url.size()), 0, &components)) {
    return false;
  }
  if (components.nScheme != INTERNET_SCHEME_HTTP && components.nScheme != INTERNET_SCHEME_HTTPS) {
    return false;
  }
  parts->host = host;
  parts->port = components.nPort;
  parts->secure = components.nScheme == INTERNET_SCHEME_HTTPS;
  parts->target.assign(components.lpszUrlPath != nullptr ? components.lpszUrlPath : "",
                       components.dwUrlPathLength);
  if (components.lpszExtraInfo != nullptr) {
    parts->target.append(components.lpszExtraInfo, components.dwExtraInfoLength);
  }
  if (parts->target.empty()) parts->target = "/";
  return !parts->host.empty();
}

// WinINet's errors as the few causes the run reports.
DownloadFailure FailureOfError(DWORD error) {
  switch (error) {
    case ERROR_INTERNET_TIMEOUT:
      return DownloadFailure::kTimeOut;
    case ERROR_INTERNET_CANNOT_CONNECT:
      return DownloadFailure::kRefused;
    case ERROR_INTERNET_NAME_NOT_RESOLVED:
      return DownloadFailure::kNameNotResolved;
    case ERROR_INTERNET_CONNECTION_RESET:
    case ERROR_INTERNET_CONNECTION_ABORTED:
    case ERROR_HTTP_INVALID_SERVER_RESPONSE:
      return DownloadFailure::kConnectionReset;
    case ERROR_INTERNET_SEC_CERT_DATE_INVALID:
    case ERROR_INTERNET_SEC_CERT_CN_INVALID:
    case ERROR_INTERNET_INVALID_CA:
    case ERROR_INTERNET_SEC_CERT_ERRORS:
    case ERROR_INTERNET_SEC_CERT_NO_REV:
    case ERROR_INTERNET_SEC_CERT_REV_FAILED:
    case ERROR_INTERNET_SEC_INVALID_CERT:
    case ERROR_INTERNET_SEC_CERT_REVOKED:
    case ERROR_INTERNET_SECURITY_CHANNEL_ERROR:
      return DownloadFailure::kTlsCertificate;
    default:
      return DownloadFailure::kOther;
  }
}

// How often a wait for the store asks whether a stop was requested.
constexpr DWORD kStopPollMilliseconds = 100;

// Held by the download and by a sending thread: the last to let go deletes
// it, so a send left behind at its deadline never uses closed handles.
class ReferenceCounted {
 public:
  ReferenceCounted(const ReferenceCounted&) = delete;
  ReferenceCounted& operator=(const ReferenceCounted&) = delete;

  void AddReference() { InterlockedIncrement(&references_); }
  void Release() {
    if (InterlockedDecrement(&references_) == 0) delete this;
  }

 protected:
  ReferenceCounted() = default;
  virtual ~ReferenceCounted() = default;

 private:
  LONG references_ = 1;
};

// The run's WinINet session, shared with the requests made on it: a send
// left behind at its deadline may still be using it when the run ends.
class Session : public ReferenceCounted {
 public:
  // The system's proxy settings apply (INTERNET_OPEN_TYPE_PRECONFIG).
  explicit Session(const std::string& user_agent)
      : handle_(InternetOpenA(user_agent.c_str(), INTERNET_OPEN_TYPE_PRECONFIG, nullptr,
                              nullptr, 0)) {}

  HINTERNET handle() const { return handle_; }

 private:
  ~Session() override {
    if (handle_ != nullptr) InternetCloseHandle(handle_);
  }

  HINTERNET handle_;
};

// One request on the run's session: its connection and request handles, and
// the outcome of sending it. Held by the download and, while it sends, by
// the sending thread.
class Request : public ReferenceCounted {
 public:
  Request(Session* session, const UrlParts& url) : session_(session) {
    session_->AddReference();
    connection_ = InternetConnectA(session->handle(), url.host.c_str(), url.port, nullptr,
                                   nullptr, INTERNET_SERVICE_HTTP, 0, 0);
    if (connection_ == nullptr) return;
    DWORD flags = kRequestFlags | (url.secure ? INTERNET_FLAG_SECURE : 0);
    // The request as its context: WinINet tells a request with a context
    // that it has been sent, and so that the connection was made.
    handle_ = HttpOpenRequestA(connection_, "GET", url.target.c_str(), nullptr, nullptr,
                               nullptr, flags, reinterpret_cast<DWORD_PTR>(this));
    if (handle_ == nullptr) return;
    InternetSetStatusCallbackA(handle_, &TakeStatus);
    const std::string accept = "Accept-Encoding: " + std::string(kAcceptedEncodings) + "\r\n";
    HttpAddRequestHeadersA(handle_, accept.c_str(), static_cast<DWORD>(accept.size()),
                           HTTP_ADDREQ_FLAG_ADD | HTTP_ADDREQ_FLAG_REPLACE);
  }

  HINTERNET handle() const { return handle_; }

  // Whether the request got through to the store: sent on a connection,
  // its TLS handshake done.
  bool connected() const { return InterlockedCompareExchange(&sent_on_connection_, 0, 0) != 0; }

  // Sends the request and waits for the answer's headers until the
  // deadline. The send runs on a thread of its own because under Wine the
  // TLS handshake has no time-out: a store that accepts the connection and
  // never answers the handshake would hold the run for ever. A send still
  // running at the deadline is left to end by itself; its thread keeps the
  // request, the session and this module loaded until then.
  //
  // While it waits, a watched download asks whether a stop was requested at
  // least every tenth of a second and, on the host's thread, as soon as a
  // window message arrives, which it lets through, so a shown progress
  // window repaints and its stop button is seen at once. A stop leaves the
  // send behind like a deadline does.
  DownloadFailure SendUntil(ULONGLONG deadline, const DownloadWaiting& waiting) {
    if (GetTickCount64() >= deadline) return DownloadFailure::kTimeOut;
    finished_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HMODULE module = nullptr;
    if (finished_ == nullptr ||
        !GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                            reinterpret_cast<LPCSTR>(&SendingThread), &module)) {
      return SendHere();
    }
    AddReference();
    sending_module_ = module;
    HANDLE thread = CreateThread(nullptr, 0, &SendingThread, this, 0, nullptr);
    if (thread == nullptr) {
      sending_module_ = nullptr;
      FreeLibrary(module);
      Release();
      return SendHere();
    }
    CloseHandle(thread);
    const DownloadFailure failure = AwaitSend(deadline, waiting);
    if (failure != DownloadFailure::kNone) return failure;
    return sent_ ? DownloadFailure::kNone : FailureOfError(send_error_);
  }

  // Whether the send runs on its thread still: it was left behind.
  bool Sending() const {
    return finished_ != nullptr && WaitForSingleObject(finished_, 0) == WAIT_TIMEOUT;
  }

  // Waits for the send's thread to end: kNone once it has, else a time-out
  // at the deadline or a stop.
  DownloadFailure AwaitSend(ULONGLONG deadline, const DownloadWaiting& waiting) {
    for (;;) {
      const ULONGLONG now = GetTickCount64();
      if (now >= deadline) return DownloadFailure::kTimeOut;
      const DWORD wait = waiting.Watched()
                             ? static_cast<DWORD>(std::min<ULONGLONG>(kStopPollMilliseconds,
                                                                      deadline - now))
                             : static_cast<DWORD>(deadline - now);
      const DWORD woke =
          waiting.deliver_messages
              ? MsgWaitForMultipleObjects(1, &finished_, FALSE, wait, QS_ALLINPUT)
              : WaitForSingleObject(finished_, wait);
      if (woke == WAIT_OBJECT_0) return DownloadFailure::kNone;
      if (waiting.Watched() && waiting.StopRequested()) return DownloadFailure::kStopped;
    }
  }

 private:
  ~Request() override {
    if (handle_ != nullptr) InternetCloseHandle(handle_);
    if (connection_ != nullptr) InternetCloseHandle(connection_);
    if (finished_ != nullptr) CloseHandle(finished_);
    session_->Release();
  }

  // On the sending thread, while HttpSendRequestA runs.
  static void CALLBACK TakeStatus(HINTERNET, DWORD_PTR context, DWORD status, void*, DWORD) {
    if (status == INTERNET_STATUS_REQUEST_SENT) {
      InterlockedExchange(&reinterpret_cast<Request*>(context)->sent_on_connection_, 1);
    }
  }

  void Send() {
    sent_ = HttpSendRequestA(handle_, nullptr, 0, nullptr, 0) != 0;
    send_error_ = sent_ ? 0 : GetLastError();
  }

  DownloadFailure SendHere() {
    Send();
    return sent_ ? DownloadFailure::kNone : FailureOfError(send_error_);
  }

  static DWORD WINAPI SendingThread(void* parameter) {
    auto* request = static_cast<Request*>(parameter);
    HMODULE module = request->sending_module_;
    request->Send();
    SetEvent(request->finished_);
    request->Release();
    FreeLibraryAndExitThread(module, 0);
  }

  Session* session_;
  HINTERNET connection_ = nullptr;
  HINTERNET handle_ = nullptr;
  HANDLE finished_ = nullptr;
  HMODULE sending_module_ = nullptr;
  bool sent_ = false;
  mutable LONG sent_on_connection_ = 0;  // set by TakeStatus
  DWORD send_error_ = 0;  // GetLastError of a failed send, from its thread
};

// Holds the download's reference to a request.
class RequestReference {
 public:
  explicit RequestReference(Request* request) : request_(request) {}
  ~RequestReference() { request_->Release(); }
  RequestReference(const RequestReference&) = delete;
  RequestReference& operator=(const RequestReference&) = delete;

  Request* operator->() const { return request_; }
  Request* get() const { return request_; }

 private:
  Request* request_;
};

class WinInetDownloader : public ClientDownloader {
 public:
  WinInetDownloader(const DownloadSettings& settings, DownloadWaiting waiting)
      : ClientDownloader(settings, std::move(waiting)), session_(new Session(settings.user_agent)) {
    if (session_->handle() != nullptr) {
      // In 64 bits and within the longest time-out: `long` is 32 bits here,
      // and seconds times 1000 would overflow above about 24 days.
      SetTimeout(session_->handle(), INTERNET_OPTION_CONNECT_TIMEOUT,
                 DownloadSettings::WithinLongestTimeout(settings.connect_timeout).count());
    }
  }
  ~WinInetDownloader() override {
    if (left_behind_ != nullptr) left_behind_->Release();
    session_->Release();
  }

 private:
  TransportAnswer Transfer(const std::string& url, PageSink& sink,
                           std::chrono::milliseconds allowed) override {
    TransportAnswer result;
    result.failure = DownloadFailure::kOther;
    if (session_->handle() == nullptr) return result;
    // The time-out covers the whole request, redirects and body included.
    // Within the longest time-out, the time left always fits the 32-bit
    // milliseconds of the send, receive and wait time-outs.
    const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(allowed.count());
    if (left_behind_ != nullptr) {
      // Its connection is still the downloader's one.
      result.failure = left_behind_->AwaitSend(deadline, waiting());
      if (result.failure != DownloadFailure::kNone) return result;
      left_behind_->Release();
      left_behind_ = nullptr;
    }
    std::string current = url;
    for (int redirects = 0;; ++redirects) {
      UrlParts parts;
      if (!IsHttpUrl(current) || !CrackUrl(current, &parts)) {
        // Only the store's redirect can lead elsewhere than http or https.
        result.failure =
            redirects > 0 ? DownloadFailure::kRedirectRefused : DownloadFailure::kOther;
        return result;
      }
      RequestReference request(new Request(session_, parts));
      if (request->handle() == nullptr) {
        result.failure = DownloadFailure::kOther;
        return result;
      }
      if (!SetRemainingTime(request->handle(), deadline)) {
        result.failure = DownloadFailure::kTimeOut;
        return result;
      }
      result.failure = request->SendUntil(deadline, waiting());
      result.connected = result.connected || request->connected();
      if (result.failure != DownloadFailure::kNone) {
        if (settings().one_connection && request->Sending()) {
          request->AddReference();
          left_behind_ = request.get();
        }
        return result;
      }
      const DWORD status = StatusOf(request->handle());
      result.status = static_cast<int>(status);
      if (status == 0) {
        // Sent, and the connection closed before any answer: what libcurl
        // calls a reply of nothing (Wine's WinINet says the send went well).
        result.failure = DownloadFailure::kConnectionReset;
        return result;
      }
      const ResponseHeaders headers = HeadersOf(request->handle());
      result.retry_after = headers.retry_after;
      std::string location;
      if (status >= 300 && status < 400 && LocationOf(request->handle(), &location)) {
        if (redirects == settings().max_redirects) {
          result.failure = DownloadFailure::kRedirectRefused;
          return result;
        }
        current = Resolve(current, location);
        continue;
      }
      // The body of an error page is not read.
      if (status > 0 && status < 400) {
        result.failure =
            StoreBody(request->handle(), headers.content_encoding, sink, deadline, &result.bytes);
      }
      return result;
    }
  }

  static void SetTimeout(HINTERNET handle, DWORD option, long long milliseconds) {
    DWORD value = static_cast<DWORD>(std::max<long long>(1, milliseconds));
    InternetSetOptionA(handle, option, &value, sizeof(value));
  }

  // Sends and receives may wait only as long as the request has left; false
  // when nothing is left.
  static bool SetRemainingTime(HINTERNET request, ULONGLONG deadline) {
    ULONGLONG now = GetTickCount64();
    if (now >= deadline) return false;
    SetTimeout(request, INTERNET_OPTION_SEND_TIMEOUT, static_cast<long long>(deadline - now));
    SetTimeout(request, INTERNET_OPTION_RECEIVE_TIMEOUT, static_cast<long long>(deadline - now));
    return true;
  }

  static DWORD StatusOf(HINTERNET request) {
    DWORD status = 0;
    DWORD size = sizeof(status);
    if (!HttpQueryInfoA(request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status,
                        &size, nullptr)) {
      return 0;
    }
    return status;
  }

  static bool HeaderOf(HINTERNET request, DWORD header, std::string* value) {
    DWORD size = 256;
    for (;;) {
      value->assign(size, '\0');
      if (HttpQueryInfoA(request, header, value->data(), &size, nullptr)) {
        value->resize(size);
        return true;
      }
      if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) return false;
    }
  }

  // The answer's headers as the POSIX client reads them, line by line.
  static ResponseHeaders HeadersOf(HINTERNET request) {
    ResponseHeaders headers;
    std::string raw;
    if (!HeaderOf(request, HTTP_QUERY_RAW_HEADERS_CRLF, &raw)) return headers;
    std::string_view rest = raw;
    while (!rest.empty()) {
      const std::size_t end = rest.find('\n');
      headers.AddLine(rest.substr(0, end));
      if (end == std::string_view::npos) break;
      rest.remove_prefix(end + 1);
    }
    return headers;
  }

  static bool LocationOf(HINTERNET request, std::string* location) {
    return HeaderOf(request, HTTP_QUERY_LOCATION, location) && !location->empty();
  }

  // A relative Location is taken relative to the URL that answered.
  static std::string Resolve(const std::string& base, const std::string& location) {
    DWORD size = static_cast<DWORD>(base.size() + location.size() + 64);
    for (;;) {
      std::string combined(size, '\0');
      if (InternetCombineUrlA(base.c_str(), location.c_str(), combined.data(), &size,
                              ICU_NO_ENCODE)) {
        combined.resize(size);
        return combined;
      }
      if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) return location;
    }
  }

  // The body, decoded, into the sink, its decoded length in `stored`; a
  // failure when it could not be read whole within the time-out, fell short
  // of its announced length or of its compressed stream's end, decoded past
  // the largest page, or was not written.
  DownloadFailure StoreBody(HINTERNET request, const std::string& content_encoding,
                            PageSink& sink, ULONGLONG deadline, std::uint64_t* stored) {
    BodyDecoder decoder(content_encoding, settings().max_body_bytes,
                        [&sink](std::string_view decoded) { return sink.Write(decoded); });
    std::uint64_t received = 0;  // on the wire
    DownloadFailure failure = DownloadFailure::kTimeOut;  // when the time runs out
    char buffer[16384];
    while (SetRemainingTime(request, deadline)) {
      if (waiting().Watched() && waiting().StopRequested()) {
        failure = DownloadFailure::kStopped;
        break;
      }
      DWORD count = 0;
      if (!InternetReadFile(request, buffer, sizeof(buffer), &count)) {
        const DWORD error = GetLastError();
        failure = error == ERROR_INTERNET_TIMEOUT ? DownloadFailure::kTimeOut
                                                  : DownloadFailure::kBodyCutShort;
        break;
      }
      if (count == 0) {
        failure = DownloadFailure::kNone;
        break;
      }
      received += count;
      if (!decoder.Add(std::string_view(buffer, count))) {
        failure = decoder.failure();
        break;
      }
    }
    *stored = decoder.decoded_bytes();
    if (failure == DownloadFailure::kNone && !HasAnnouncedLength(request, received)) {
      failure = DownloadFailure::kBodyCutShort;
    }
    if (failure == DownloadFailure::kNone) failure = decoder.Finish();
    return failure;
  }

  // A body cut short ends like a whole one; its Content-Length tells.
  static bool HasAnnouncedLength(HINTERNET request, unsigned long long received) {
    std::string length;
    if (!HeaderOf(request, HTTP_QUERY_CONTENT_LENGTH, &length)) return true;
    char* end = nullptr;
    unsigned long long announced = std::strtoull(length.c_str(), &end, 10);
    if (end == length.c_str()) return true;
    return announced == received;
  }

  Session* session_;
  // A send left behind at its deadline, when the downloader keeps to one
  // connection; the next request waits for it.
  Request* left_behind_ = nullptr;
};

}  // namespace

std::unique_ptr<Downloader> OpenSystemDownloader(const DownloadSettings& settings,
                                                 DownloadWaiting waiting) {
  return std::make_unique<WinInetDownloader>(settings, std::move(waiting));
}

}  // namespace orvel
