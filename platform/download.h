// What a download is, for every client: its settings, why it failed, what it
// did, where the page's bytes go, and how a stop reaches it while it waits.
// The system clients (libcurl, WinINet) and the in-memory one implement
// Downloader behind the shared policy of download_client.h.
#ifndef ORVEL_PLATFORM_DOWNLOAD_H_
#define ORVEL_PLATFORM_DOWNLOAD_H_

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace orvel {

// How downloads reach the store. Host names may carry a port (127.0.0.1:8443).
struct DownloadSettings {
  // The longest time-out, about 24 days, that both clients can take: libcurl
  // refuses more than INT_MAX / 1000 seconds, and WinINet counts milliseconds
  // in 32 bits. The clients take a longer one as this.
  static constexpr std::chrono::seconds kLongestTimeout{2147483};
  static constexpr std::chrono::milliseconds WithinLongestTimeout(std::chrono::milliseconds time) {
    return time < kLongestTimeout ? time : std::chrono::milliseconds(kLongestTimeout);
  }

  // The largest page a download stores, 64 MB unless configured.
  static constexpr std::uint64_t kDefaultMaxBodyBytes = 64ULL * 1024 * 1024;

  std::string ca_file;  // empty: the system's certificate store
  std::chrono::seconds connect_timeout{15};
  std::chrono::seconds timeout{60};  // the whole request, body included
  int max_redirects = 10;            // one more ends the download as failed
  std::string user_agent;            // empty: none sent
  // A body that decodes to more bytes fails; no more than this is ever
  // written or held.
  std::uint64_t max_body_bytes = kDefaultMaxBodyBytes;
  // One connection at most, also counting a send that a client left behind
  // at its deadline (WinINet's, on Windows): the next request waits for it.
  // The downloaders of several codes in flight keep to it, so that the store
  // never sees more connections than codes in flight.
  bool one_connection = false;
};

// Why a download failed, in the few causes a person can act on. Each client
// maps its own errors (libcurl's codes, WinINet's errors and statuses) here.
enum class DownloadFailure {
  kNone,             // the whole body was stored
  kTimeOut,          // connecting or the whole request took too long
  kRefused,          // nothing listens at the store's address
  kNameNotResolved,  // the host name has no address
  kTlsCertificate,   // the certificate is not trusted or names another host
  kHttpStatus,       // the store answered with a status of 400 or more
  kRedirectRefused,  // a redirect to another scheme than http or https, or too many
  kBodyCutShort,     // the connection ended before the whole body came
  kConnectionReset,  // the connection was reset or closed before an answer came
  kTooLarge,         // the body decodes to more than the largest page allowed
  kBadEncoding,      // the body's compression is broken or of an unknown kind
  kStopped,          // a stop was requested while the transfer waited
  kOther,            // anything else (a file that cannot be written, ...)
};

// What one download did.
struct DownloadResult {
  DownloadFailure failure = DownloadFailure::kOther;
  int status = 0;           // the last HTTP status; 0 when none came
  std::uint64_t bytes = 0;  // body bytes stored, after decoding
  // The last answer's Retry-After, when it gave a number of seconds.
  std::optional<std::chrono::seconds> retry_after;
  int attempts = 1;  // tries made, the first included
  // Whether a try got through to the store: a connection, with its TLS
  // handshake done. A store that refuses, a name that does not resolve, a
  // certificate and a time-out while connecting leave it false.
  bool connected = false;

  bool ok() const { return failure == DownloadFailure::kNone; }
};

// Where a page's decoded bytes go: a file, or memory. A download begins it,
// writes to it, and then either finishes it (the page came whole) or
// discards it (nothing of a failed page is kept).
class PageSink {
 public:
  virtual ~PageSink() = default;

  // Starts the page again, empty (a second try begins anew); false when it
  // cannot be kept at all.
  virtual bool Begin() = 0;
  // False when the bytes could not be kept (a full disk, the bound).
  virtual bool Write(std::string_view bytes) = 0;
  // The page came whole; false when it could not be kept after all.
  virtual bool Finish() = 0;
  virtual void Discard() = 0;
};

// A stop that reaches downloads on any thread. Set once, never cleared.
class CancelToken {
 public:
  void Cancel() { cancelled_.store(true, std::memory_order_release); }
  bool cancelled() const { return cancelled_.load(std::memory_order_acquire); }

 private:
  std::atomic<bool> cancelled_{false};
};

// How a download that waits for the store learns of a stop. Any thread reads
// `token`. Only a download on the host's thread has `deliver_messages`: it
// lets that thread's window messages through (a click on the stop button
// among them) and cancels the token when a stop was requested.
struct DownloadWaiting {
  const CancelToken* token = nullptr;
  std::function<void()> deliver_messages;

  bool Watched() const { return token != nullptr || deliver_messages != nullptr; }
  bool StopRequested() const {
    if (deliver_messages) deliver_messages();
    return token != nullptr && token->cancelled();
  }
};

// One download session, kept for a whole run so that one connection can
// serve every request; used by one thread at a time.
class Downloader {
 public:
  virtual ~Downloader() = default;

  // Blocking GET of `url`; the response body goes to `sink`, decoded when
  // the store compressed it. Succeeds only when the whole body of a response
  // with a status below 400 was kept; on failure the sink is discarded. The
  // whole request keeps within `time_limit` and the settings' time-out.
  virtual DownloadResult Download(const std::string& url, PageSink& sink,
                                  std::chrono::milliseconds time_limit) = 0;
};

}  // namespace orvel

#endif  // ORVEL_PLATFORM_DOWNLOAD_H_
