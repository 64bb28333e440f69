#include "plugin/polite_downloader.h"

#include <algorithm>
#include <utility>

namespace orvel {

namespace {

constexpr std::int64_t kDefaultPauseMilliseconds = 1000;
constexpr long kLongestRetryAfterSeconds = 30;
// How often a pause asks whether a stop was requested.
constexpr std::int64_t kStopPollMilliseconds = 100;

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
    default:
      return false;
  }
}

std::int64_t PauseBeforeRetry(const DownloadResult& result) {
  if (result.retry_after_seconds < 0) return kDefaultPauseMilliseconds;
  return 1000LL * std::min(result.retry_after_seconds, kLongestRetryAfterSeconds);
}

PoliteDownloader::PoliteDownloader(std::unique_ptr<Downloader> client, Platform& platform,
                                   const DownloadPolicy& policy, long timeout_seconds,
                                   std::function<bool()> stop_requested)
    : client_(std::move(client)),
      platform_(platform),
      policy_(policy),
      timeout_milliseconds_(1000LL * DownloadSettings::WithinLongestTimeout(timeout_seconds)),
      stop_requested_(std::move(stop_requested)) {
  policy_.retries = std::clamp(policy_.retries, 0, DownloadPolicy::kMostRetries);
  policy_.min_interval_milliseconds = std::max<std::int64_t>(0, policy_.min_interval_milliseconds);
}

DownloadResult PoliteDownloader::DownloadWithin(const std::string& url, const std::string& path,
                                                long long milliseconds) {
  const long long allowed = milliseconds == kWholeTimeout
                                ? timeout_milliseconds_
                                : std::min<long long>(milliseconds, timeout_milliseconds_);
  DownloadResult result;
  std::int64_t deadline = 0;
  std::int64_t resume = 0;  // the earliest start of the next try
  for (int attempt = 1;; ++attempt) {
    if (last_start_) resume = std::max(resume, *last_start_ + policy_.min_interval_milliseconds);
    if (!WaitUntil(resume)) {
      result.failure = DownloadFailure::kStopped;
      result.attempts = attempt - 1;
      return result;
    }
    const std::int64_t start = platform_.SteadyMilliseconds();
    if (attempt == 1) deadline = start + allowed;
    last_start_ = start;
    result = client_->DownloadWithin(url, path, attempt == 1 ? allowed : deadline - start);
    result.attempts = attempt;
    if (result.ok() || attempt > policy_.retries || !MayPass(result)) return result;
    // The next try must start, paced as any request, with time left for it.
    resume = std::max(platform_.SteadyMilliseconds() + PauseBeforeRetry(result),
                      start + policy_.min_interval_milliseconds);
    if (resume >= deadline) return result;
  }
}

bool PoliteDownloader::WaitUntil(std::int64_t when) {
  for (;;) {
    const std::int64_t now = platform_.SteadyMilliseconds();
    if (now >= when) return true;
    if (stop_requested_ && stop_requested_()) return false;
    platform_.Sleep(std::min(kStopPollMilliseconds, when - now));
  }
}

}  // namespace orvel
