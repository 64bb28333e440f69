/*
 * Retries a download through a wrapped client while a shared PacingGate spaces every request of
 * the run. MayPass decides whether a failure is worth another try, and PauseBeforeRetry decides
 * how long to wait. Download loops over tries against one deadline, which is set when the first
 * try starts. Each try first waits for the gate's turn and then reports its end to the gate.
 */
#include "plugin/polite_downloader.h"

#include <algorithm>
#include <utility>

#include "platform/platform.h"

namespace orvel {

namespace {

constexpr std::chrono::milliseconds kDefaultPause{1000};
// A longer Retry-After is cut to this.
constexpr std::chrono::seconds kLongestRetryAfter{30};

}  // namespace

bool MayPass(const DownloadResult& result) {
  switch (result.failure) {
    case DownloadFailure::kTimeOut:
    case DownloadFailure::kBodyCutShort:
    case DownloadFailure::kConnectionReset:
      return true;
    case DownloadFailure::kHttpStatus:
      return result.status == 429 || result.status == 502 || result.status == 503 ||
             result.status == 504;
    case DownloadFailure::kNone:
    case DownloadFailure::kRefused:
    case DownloadFailure::kNameNotResolved:
    case DownloadFailure::kTlsCertificate:
    case DownloadFailure::kRedirectRefused:
    case DownloadFailure::kTooLarge:
    case DownloadFailure::kBadEncoding:
    case DownloadFailure::kStopped:
    case DownloadFailure::kOther:
      return false;
  }
  // Reached only for a value outside the listed enumerators.
  return false;
}

std::chrono::milliseconds PauseBeforeRetry(const DownloadResult& result) {
  if (!result.retry_after) return kDefaultPause;
  // E.g. a Retry-After of 120 s gives 30 s, and one of 5 s stays 5 s.
  return std::min(*result.retry_after, kLongestRetryAfter);
}

// Retries out of range are clamped, so a negative count means a single try.
PoliteDownloader::PoliteDownloader(std::unique_ptr<Downloader> client, Platform& platform,
                                   int retries, std::chrono::seconds timeout, PacingGate& gate,
                                   DownloadWaiting waiting)
    : client_(std::move(client)),
      platform_(platform),
      retries_(std::clamp(retries, 0, DownloadPolicy::kMostRetries)),
      timeout_(DownloadSettings::WithinLongestTimeout(timeout)),
      gate_(gate),
      waiting_(std::move(waiting)) {}

DownloadResult PoliteDownloader::Download(const std::string& url, PageSink& sink) {
  DownloadResult result;
  bool connected = false;  // on any try
  std::chrono::milliseconds deadline{0};
  std::chrono::milliseconds earliest{0};  // the earliest start of the next try
  for (int attempt = 1;; ++attempt) {
    // A refused turn discards what the sink holds and reports only the tries already made.
    if (!gate_.WaitForTurn(earliest, waiting_)) {
      sink.Discard();
      result.failure = DownloadFailure::kStopped;
      result.attempts = attempt - 1;
      return result;
    }
    const std::chrono::milliseconds start = platform_.SteadyNow();
    // The deadline is fixed once, so each later try gets only what is left of the first try's
    // timeout_.
    if (attempt == 1) deadline = start + timeout_;
    result = client_->Download(url, sink, deadline - start);
    result.attempts = attempt;
    // Once any try has connected, connected stays true, so a final try that never connected does
    // not hide an earlier connection.
    connected = connected || result.connected;
    result.connected = connected;
    gate_.RequestEnded(result);
    // attempt > retries_ allows retries_ + 1 tries in all: with retries 1, the second try is the
    // last.
    if (result.ok() || attempt > retries_ || !MayPass(result)) return result;
    // The next try must start, paced as any request, with time left for it.
    // A pause the store asked for holds every sender of the run.
    const std::chrono::milliseconds resume = platform_.SteadyNow() + PauseBeforeRetry(result);
    earliest = gate_.StartFor(resume);
    // When the next start would fall at or past the deadline, the last failure is returned.
    if (earliest >= deadline) return result;
    // Only a store-given Retry-After holds the whole gate; the default one-second pause delays
    // only this request.
    if (result.retry_after) gate_.PauseAll(resume);
  }
}

}  // namespace orvel
