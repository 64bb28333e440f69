#include "plugin/pacing_gate.h"

#include <algorithm>

#include "platform/platform.h"

namespace orvel {

PacingGate::PacingGate(Platform& platform, std::chrono::milliseconds min_interval, int connections)
    : platform_(platform),
      min_interval_(std::max(min_interval, std::chrono::milliseconds(0))),
      connections_(std::max(connections, 1)) {}

std::chrono::milliseconds PacingGate::FirstFreeStart(std::chrono::milliseconds earliest,
                                                     std::chrono::milliseconds now) const {
  std::chrono::milliseconds start = std::max({earliest, paused_until_, now});
  for (std::chrono::milliseconds taken : starts_) {
    if (taken + min_interval_ <= start) continue;  // long enough before
    if (taken >= start + min_interval_) break;     // long enough after
    start = taken + min_interval_;
  }
  return start;
}

// A connection first, then a start: the start is taken before the wait, so
// that two senders never take the same one, and moved to the real start
// once the wait is over, so that a late start moves the next one on.
bool PacingGate::WaitForTurn(std::chrono::milliseconds earliest, const DownloadWaiting& waiting) {
  for (;;) {
    {
      MutexLock lock(mutex_);
      if (under_way_ < connections_) {
        ++under_way_;
        break;
      }
    }
    if (waiting.StopRequested()) return false;
    platform_.Sleep(kStopPoll);
  }
  std::chrono::milliseconds start;
  {
    MutexLock lock(mutex_);
    const std::chrono::milliseconds now = platform_.SteadyNow();
    // Starts that can no longer come near a new one go.
    std::erase_if(starts_, [&](std::chrono::milliseconds taken) {
      return taken + min_interval_ <= now && taken < now;
    });
    start = FirstFreeStart(earliest, now);
    starts_.insert(std::upper_bound(starts_.begin(), starts_.end(), start), start);
  }
  const bool started = WaitUntil(start, waiting);
  MutexLock lock(mutex_);
  auto taken = std::find(starts_.begin(), starts_.end(), start);
  if (taken != starts_.end()) starts_.erase(taken);
  if (!started) {
    --under_way_;
    return false;
  }
  const std::chrono::milliseconds now = std::max(platform_.SteadyNow(), start);
  starts_.insert(std::upper_bound(starts_.begin(), starts_.end(), now), now);
  return true;
}

void PacingGate::RequestEnded(const DownloadResult& result) {
  MutexLock lock(mutex_);
  --under_way_;
  const bool busy = result.failure == DownloadFailure::kHttpStatus &&
                    (result.status == 429 || result.status == 503);
  if (busy && !result.retry_after) connections_ = 1;
}

std::chrono::milliseconds PacingGate::StartFor(std::chrono::milliseconds earliest) {
  MutexLock lock(mutex_);
  return FirstFreeStart(earliest, platform_.SteadyNow());
}

void PacingGate::PauseAll(std::chrono::milliseconds until) {
  MutexLock lock(mutex_);
  paused_until_ = std::max(paused_until_, until);
}

int PacingGate::connections() {
  MutexLock lock(mutex_);
  return connections_;
}

bool PacingGate::WaitUntil(std::chrono::milliseconds when, const DownloadWaiting& waiting) {
  for (;;) {
    const std::chrono::milliseconds now = platform_.SteadyNow();
    if (now >= when) return true;
    if (waiting.StopRequested()) return false;
    platform_.Sleep(std::min(kStopPoll, when - now));
  }
}

}  // namespace orvel
