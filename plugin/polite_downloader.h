// How the plug-in treats the store over a run: a failure that is likely to
// pass is tried again after a pause, and requests keep a distance from each
// other when the user asks for it. Wraps the system's download client, so
// that both platforms, and the tests on the in-memory platform, share it.
#ifndef ORVEL_PLUGIN_POLITE_DOWNLOADER_H_
#define ORVEL_PLUGIN_POLITE_DOWNLOADER_H_

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/platform.h"

namespace orvel {

struct DownloadPolicy {
  static constexpr int kMostRetries = 3;

  int retries = 1;                             // tries after the first, when its failure may pass
  std::int64_t min_interval_milliseconds = 0;  // between the starts of two requests
};

// A reset or dropped connection, a time-out, and the statuses a busy store or
// its front end answers with (429, 502, 503, 504). Not a refused connection,
// an unknown host, a certificate or any other status: trying again changes
// nothing there.
bool MayPass(const DownloadResult& result);

// The pause before the next try: the answer's Retry-After, at most 30 s, or
// else one second.
std::int64_t PauseBeforeRetry(const DownloadResult& result);

class PoliteDownloader : public Downloader {
 public:
  // `timeout_seconds` is the whole request's, retries included;
  // `stop_requested` is asked while a pause waits (unset: never).
  PoliteDownloader(std::unique_ptr<Downloader> client, Platform& platform,
                   const DownloadPolicy& policy, long timeout_seconds,
                   std::function<bool()> stop_requested);

  // Tries `url` until it succeeds, fails for good, the tries are used up or
  // the time-out would pass; the result is the last try's, with the number of
  // tries made.
  DownloadResult DownloadWithin(const std::string& url, const std::string& path,
                                long long milliseconds) override;

 private:
  // Waits until the steady clock reaches `when`; false when a stop was
  // requested first.
  bool WaitUntil(std::int64_t when);

  std::unique_ptr<Downloader> client_;
  Platform& platform_;
  DownloadPolicy policy_;
  long long timeout_milliseconds_;
  std::function<bool()> stop_requested_;
  std::optional<std::int64_t> last_start_;  // of the run's latest request
};

}  // namespace orvel

#endif  // ORVEL_PLUGIN_POLITE_DOWNLOADER_H_
