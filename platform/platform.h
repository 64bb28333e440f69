// Platform: what the plug-in needs from the operating system and the window
// toolkit, behind one narrow interface. One implementation per platform
// (system/platform_posix.cpp, system/platform_windows.cpp, each with its
// download client); tests swap in a fake.
#ifndef ORVEL_PLATFORM_PLATFORM_H_
#define ORVEL_PLATFORM_PLATFORM_H_

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace orvel {

// How downloads reach the store. Host names may carry a port (127.0.0.1:8443).
struct DownloadSettings {
  // The longest time-out, about 24 days, that both clients can take: libcurl
  // refuses more than INT_MAX / 1000 seconds, and WinINet counts milliseconds
  // in 32 bits. The clients take a longer one as this.
  static constexpr long kLongestTimeoutSeconds = 2147483;
  static constexpr long WithinLongestTimeout(long seconds) {
    return seconds < kLongestTimeoutSeconds ? seconds : kLongestTimeoutSeconds;
  }

  // The largest page a download stores, 64 MB unless configured.
  static constexpr std::uint64_t kDefaultMaxBodyBytes = 64ULL * 1024 * 1024;

  std::string ca_file;              // empty: the system's certificate store
  long connect_timeout_seconds = 15;
  long timeout_seconds = 60;        // the whole request, body included
  int max_redirects = 10;           // one more ends the download as failed
  std::string user_agent;           // empty: none sent
  // A body that decodes to more bytes fails; no more than this is ever
  // written or held.
  std::uint64_t max_body_bytes = kDefaultMaxBodyBytes;
  // Asked now and then while a transfer waits; true abandons it. Unset: the
  // transfer is never abandoned.
  std::function<bool()> stop_requested;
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
  // The last answer's Retry-After in seconds, when it gave a number; -1 when not.
  long retry_after_seconds = -1;
  int attempts = 1;         // tries made, the first included

  bool ok() const { return failure == DownloadFailure::kNone; }
};

// One download session, kept for a whole run so that one connection can
// serve every request.
class Downloader {
 public:
  virtual ~Downloader() = default;

  // Blocking GET of `url`; the response body goes to the file at `path`,
  // decoded when the store compressed it. Succeeds only when the whole body
  // of a response with a status below 400 was stored. On failure nothing is
  // left at `path`. The request keeps to the settings' time-out.
  DownloadResult Download(const std::string& url, const std::string& path) {
    return DownloadWithin(url, path, kWholeTimeout);
  }

  // The same within `milliseconds` for the whole request when that is less
  // than the settings' time-out: a second try has only what the first left.
  static constexpr long long kWholeTimeout = -1;
  virtual DownloadResult DownloadWithin(const std::string& url, const std::string& path,
                                        long long milliseconds) = 0;
};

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

  virtual std::unique_ptr<Downloader> OpenDownloader(
      const DownloadSettings& settings) = 0;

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

  // A steady clock in milliseconds, for pauses between requests; its start
  // means nothing.
  virtual std::int64_t SteadyMilliseconds() = 0;
  // Blocks the calling thread for about `milliseconds`.
  virtual void Sleep(std::int64_t milliseconds) = 0;
};

}  // namespace orvel

#endif  // ORVEL_PLATFORM_PLATFORM_H_
