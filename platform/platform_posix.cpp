// The platform on Linux and other POSIX systems: dlopen for modules, libcurl
// for downloads, standard error for message boxes, signals for stop requests.
#include <curl/curl.h>
#include <dlfcn.h>
#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>

#include "platform/ini_reader.h"
#include "platform/platform.h"
#include "platform/utf8_from_shift_jis.h"

namespace orvel {

namespace {

// Resolves links, "." and ".." into an absolute path. A path that cannot be resolved, such as a
// missing file, gives an empty string, and callers treat that as unknown.
std::string RealPath(const std::string& path) {
  char resolved[PATH_MAX];
  if (realpath(path.c_str(), resolved) == nullptr) return std::string();
  return resolved;
}

// "/usr/lib/a.so" gives "/usr/lib", "/a" gives "/", and a path with no slash (an empty one
// included) gives ".".
std::string FolderOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// What the callbacks of one transfer share.
struct Transfer {
  // Opened and closed by Download around a single transfer.
  FILE* file;
  // Body bytes written so far, reported as the result's byte count.
  std::uint64_t bytes;
  // Points at the downloader's own copy of the settings, so it lives as long as the downloader
  // does.
  const DownloadSettings* settings;
};

// fwrite counts whole items of `size` bytes, so the product is bytes. Returning less than
// size*count makes libcurl end the transfer with a write error, which FailureOf turns into kOther.
// For example, with size 1 and count 100, if the disk takes only 60 the call returns 60 and the
// download fails.
size_t WriteToFile(char* data, size_t size, size_t count, void* transfer_data) {
  auto* transfer = static_cast<Transfer*>(transfer_data);
  const size_t written = std::fwrite(data, size, count, transfer->file) * size;
  transfer->bytes += written;
  return written;
}

// A nonzero return aborts the transfer with CURLE_ABORTED_BY_CALLBACK, which maps to kStopped. The
// byte counts are ignored, and with no stop callback the transfer always goes on.
int TakeStopRequest(void* transfer_data, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  const auto* transfer = static_cast<const Transfer*>(transfer_data);
  return transfer->settings->stop_requested && transfer->settings->stop_requested() ? 1 : 0;
}

// Curl codes not listed here all become kOther.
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
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
      return DownloadFailure::kBodyCutShort;
    case CURLE_ABORTED_BY_CALLBACK:
      return DownloadFailure::kStopped;
    default:
      return DownloadFailure::kOther;
  }
}

class CurlDownloader : public Downloader {
 public:
  // curl_global_init must run once per process before any easy handle is made; call_once runs it
  // at the first downloader, even across threads. If curl_easy_init fails, the handle stays null
  // and Download returns at once.
  explicit CurlDownloader(const DownloadSettings& settings) : settings_(settings) {
    static std::once_flag global_init;
    std::call_once(global_init, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    handle_ = curl_easy_init();
  }
  ~CurlDownloader() override {
    if (handle_ != nullptr) curl_easy_cleanup(handle_);
  }

  DownloadResult Download(const std::string& url, const std::string& path) override {
    DownloadResult outcome;
    // Returns the default result without touching the file at `path`.
    if (handle_ == nullptr) return outcome;
    // A stop requested just before the request is not worth a connection.
    if (settings_.stop_requested && settings_.stop_requested()) {
      outcome.failure = DownloadFailure::kStopped;
      return outcome;
    }
    // "wb" truncates any earlier file at the path; if it cannot be opened, nothing is fetched.
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return outcome;
    Transfer transfer{file, 0, &settings_};
    // The same handle for every request keeps its connection alive.
    curl_easy_setopt(handle_, CURLOPT_URL, url.c_str());
    // Only http and https are allowed, for the first request and for redirects. Any other scheme
    // ends with CURLE_UNSUPPORTED_PROTOCOL, which is reported as kRedirectRefused.
    curl_easy_setopt(handle_, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle_, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle_, CURLOPT_FOLLOWLOCATION, 1L);
    // An eleventh redirect gives CURLE_TOO_MANY_REDIRECTS, also reported as kRedirectRefused.
    curl_easy_setopt(handle_, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(handle_, CURLOPT_CONNECTTIMEOUT, settings_.connect_timeout_seconds);
    // The limit covers the whole transfer, not just the connection; in libcurl, 0 means no limit.
    curl_easy_setopt(handle_, CURLOPT_TIMEOUT, settings_.timeout_seconds);
    // Keeps libcurl from raising signals for its time-outs, which it must not do when other
    // threads run.
    curl_easy_setopt(handle_, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle_, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(handle_, CURLOPT_SSL_VERIFYHOST, 2L);
    // Without a file given here, libcurl uses its built-in certificate store.
    if (!settings_.ca_file.empty()) {
      curl_easy_setopt(handle_, CURLOPT_CAINFO, settings_.ca_file.c_str());
    }
    curl_easy_setopt(handle_, CURLOPT_WRITEFUNCTION, WriteToFile);
    curl_easy_setopt(handle_, CURLOPT_WRITEDATA, &transfer);
    // The progress callback is what sees a stop request while a slow store
    // keeps the transfer waiting.
    curl_easy_setopt(handle_, CURLOPT_XFERINFOFUNCTION, TakeStopRequest);
    curl_easy_setopt(handle_, CURLOPT_XFERINFODATA, &transfer);
    // Progress callbacks are turned on only when there is a stop callback to ask.
    curl_easy_setopt(handle_, CURLOPT_NOPROGRESS, settings_.stop_requested ? 0L : 1L);
    CURLcode result = curl_easy_perform(handle_);
    // The status stays 0 when no answer came, as with a refused connection.
    long status = 0;
    curl_easy_getinfo(handle_, CURLINFO_RESPONSE_CODE, &status);
    // Flushing first brings out write errors still held in the buffer, and fclose is checked too.
    // A failed write decides the result only when the transfer and its status were fine.
    bool written = std::fflush(file) == 0 && !std::ferror(file);
    written = std::fclose(file) == 0 && written;
    outcome.status = static_cast<int>(status);
    outcome.bytes = transfer.bytes;
    if (result != CURLE_OK) {
      outcome.failure = FailureOf(result);
    } else if (status <= 0) {
      outcome.failure = DownloadFailure::kOther;
    } else if (status >= 400) {
      // Without a fail-on-error option curl returns CURLE_OK for an error page, so a 404 body is
      // written and then judged here.
      outcome.failure = DownloadFailure::kHttpStatus;
    } else if (!written) {
      outcome.failure = DownloadFailure::kOther;
    } else {
      outcome.failure = DownloadFailure::kNone;
    }
    // Any failure removes the partial body, so a failed download leaves no file behind.
    if (!outcome.ok()) unlink(path.c_str());
    return outcome;
  }

 private:
  // Copied, so the caller's settings may go away after the downloader is opened.
  DownloadSettings settings_;
  // Reused across calls to Download.
  CURL* handle_ = nullptr;
};

class PosixPlatform : public Platform {
 public:
  // A path that resolves to the running executable gives dlopen(nullptr), the handle of the main
  // program. RTLD_NOW resolves every symbol at load time, so a missing one fails here rather than
  // later. RTLD_LOCAL keeps the module's symbols from serving modules loaded after it. Failure
  // returns null.
  ModuleHandle LoadModule(const std::string& path) override {
    std::string resolved = RealPath(path);
    // The running executable itself gives the main program, whose exported
    // symbols are then found.
    if (!resolved.empty() && resolved == RealPath("/proc/self/exe")) {
      return dlopen(nullptr, RTLD_NOW);
    }
    return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  }

  // A null handle is refused, because to glibc's dlsym it would mean searching every loaded
  // module.
  void* FindSymbol(ModuleHandle module, const char* name) override {
    if (module == nullptr) return nullptr;
    return dlsym(module, name);
  }

  void ReleaseModule(ModuleHandle module) override {
    // Each successful LoadModule is matched by one release here.
    if (module != nullptr) dlclose(module);
  }

  // Without /proc, RealPath gives "" and this answers ".".
  std::string ExecutableFolder() override {
    return FolderOf(RealPath("/proc/self/exe"));
  }

  std::string PluginFolder() override {
    Dl_info info;
    // dladdr on a function of this code finds the file this code was loaded from, which is the
    // plugin rather than the host. The executable's folder is the fallback.
    if (dladdr(reinterpret_cast<void*>(&FolderOf), &info) == 0 ||
        info.dli_fname == nullptr) {
      return ExecutableFolder();
    }
    std::string library = RealPath(info.dli_fname);
    return library.empty() ? ExecutableFolder() : FolderOf(library);
  }

  std::unique_ptr<Downloader> OpenDownloader(const DownloadSettings& settings) override {
    return std::make_unique<CurlDownloader>(settings);
  }

  void ShowErrorMessage(std::string_view text) override { Show(text); }
  void ShowMessage(std::string_view text) override { Show(text); }

  // True for any kind of entry, folders included. stat follows links, so a dangling link reports
  // false.
  bool FileExists(const std::string& path) override {
    struct stat status;
    return stat(path.c_str(), &status) == 0;
  }

  bool FolderExists(const std::string& path) override {
    struct stat status;
    return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
  }

  // Only files: a device or other special file at the path stays, as the
  // Windows deletion leaves it.
  bool RemoveFile(const std::string& path) override {
    struct stat status;
    // lstat does not follow links, so a link is removed rather than its target; a folder returns
    // false.
    if (lstat(path.c_str(), &status) != 0) return false;
    if (!S_ISREG(status.st_mode) && !S_ISLNK(status.st_mode)) return false;
    return unlink(path.c_str()) == 0;
  }

  bool ReadWholeFile(const std::string& path, std::string* contents) override {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return false;
    // Cleared only once the file is open, so a failed open leaves `contents` as it was. A read
    // error returns false with whatever was read so far.
    contents->clear();
    struct stat status;
    if (fstat(fileno(file), &status) == 0 && status.st_size > 0) {
      contents->reserve(static_cast<std::size_t>(status.st_size));
    }
    char buffer[65536];
    std::size_t count;
    while ((count = std::fread(buffer, 1, sizeof(buffer), file)) > 0) {
      contents->append(buffer, count);
    }
    bool read = !std::ferror(file);
    std::fclose(file);
    return read;
  }

  bool AppendToFile(const std::string& path, std::string_view contents) override {
    // "ab" creates the file when missing; a write that fails partway keeps whatever part it
    // appended.
    FILE* file = std::fopen(path.c_str(), "ab");
    if (file == nullptr) return false;
    bool written = std::fwrite(contents.data(), 1, contents.size(), file) == contents.size();
    return std::fclose(file) == 0 && written;
  }

  bool WriteWholeFile(const std::string& path, std::string_view contents) override {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    bool written = std::fwrite(contents.data(), 1, contents.size(), file) == contents.size();
    written = std::fflush(file) == 0 && written;
    written = std::fclose(file) == 0 && written;
    // A file cut short by a full disk would be imported as if it were whole.
    if (!written) RemoveFile(path);
    return written;
  }

  std::string ReadIniString(const std::string& path, const std::string& section,
                            const std::string& key,
                            const std::string& default_value) override {
    std::string contents;
    // A missing or unreadable file answers as a missing key would.
    if (!ReadWholeFile(path, &contents)) return IniDefaultValue(default_value);
    return ReadIniValue(contents, section, key, default_value);
  }

  // The host blocks SIGINT and SIGTERM during a run; one that is pending is
  // taken here, without waiting, as a request to stop.
  bool DeliverPendingMessages() override {
    sigset_t stop_signals;
    sigemptyset(&stop_signals);
    sigaddset(&stop_signals, SIGINT);
    sigaddset(&stop_signals, SIGTERM);
    sigset_t pending;
    // Checking what is pending first means sigtimedwait runs only when SIGINT or SIGTERM is
    // waiting.
    if (sigpending(&pending) != 0) return false;
    if (!sigismember(&pending, SIGINT) && !sigismember(&pending, SIGTERM)) return false;
    struct timespec no_wait = {0, 0};
    // The zero time-out never blocks. Each true answer takes one pending signal, so the next call
    // no longer sees it.
    return sigtimedwait(&stop_signals, nullptr, &no_wait) > 0;
  }

  char PathSeparator() const override { return '/'; }

 private:
  // Message boxes do not wait on POSIX: the text goes to standard error and,
  // when ORVEL_MESSAGE_LOG names a file, is appended there for tests.
  static void Show(std::string_view text) {
    // Converted from Shift JIS to UTF-8 before printing. The log is opened in append mode for each
    // message, and a log that cannot be opened is skipped silently.
    std::string utf8 = Utf8FromShiftJis(text);
    std::fprintf(stderr, "orvel: %s\n", utf8.c_str());
    const char* log = std::getenv("ORVEL_MESSAGE_LOG");
    if (log != nullptr && log[0] != '\0') {
      if (FILE* file = std::fopen(log, "ab")) {
        std::fprintf(file, "%s\n", utf8.c_str());
        std::fclose(file);
      }
    }
  }
};

}  // namespace

// Made on first use, which function-local statics make thread-safe. It is never deleted, so it
// stays usable while other statics are destroyed at exit.
Platform& Platform::Default() {
  static PosixPlatform* const platform = new PosixPlatform();
  return *platform;
}

}  // namespace orvel
