// How the plug-in treats the store over a run: a failure that is likely to
// pass is tried again after a pause, and requests keep a distance from each
// other when the user asks for it. Wraps a download client, so that both
// platforms, and the tests on the in-memory platform, share it.
#ifndef ORVEL_PLUGIN_POLITE_DOWNLOADER_H_
#define ORVEL_PLUGIN_POLITE_DOWNLOADER_H_

#include <chrono>
#include <memory>
#include <string>

#include "platform/download.h"
#include "plugin/pacing_gate.h"

namespace orvel {

class Platform;

struct DownloadPolicy {
  static constexpr int kMostRetries = 3;

  int retries = 1;                            // tries after the first, when its failure may pass
  std::chrono::milliseconds min_interval{0};  // between the starts of two requests
};

// A reset or dropped connection, a time-out, and the statuses a busy store or
// its front end answers with (429, 502, 503, 504). Not a refused connection,
// an unknown host, a certificate or any other status: trying again changes
// nothing there.
bool MayPass(const DownloadResult& result);

// The pause before the next try: the answer's Retry-After, at most 30 s, or
// else one second.
std::chrono::milliseconds PauseBeforeRetry(const DownloadResult& result);

class PoliteDownloader {
 public:
  // `timeout` is the whole request's, retries included; `gate` paces every
  // request of the run; `waiting` is asked while a pause waits.
  PoliteDownloader(std::unique_ptr<Downloader> client, Platform& platform, int retries,
                   std::chrono::seconds timeout, PacingGate& gate, DownloadWaiting waiting);

  // Tries `url` until it succeeds, fails for good, the tries are used up or
  // the time-out would pass; the result is the last try's, with the number of
  // tries made.
  DownloadResult Download(const std::string& url, PageSink& sink);

 private:
  std::unique_ptr<Downloader> client_;
  Platform& platform_;
  int retries_;
  std::chrono::milliseconds timeout_;
  PacingGate& gate_;
  DownloadWaiting waiting_;
};

}  // namespace orvel

#endif  // ORVEL_PLUGIN_POLITE_DOWNLOADER_H_
