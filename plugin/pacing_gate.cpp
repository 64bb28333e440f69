#include "plugin/pacing_gate.h"

#include <algorithm>

#include "platform/platform.h"

namespace orvel {

PacingGate::PacingGate(Platform& platform, std::chrono::milliseconds min_interval)
    : platform_(platform), min_interval_(std::max(min_interval, std::chrono::milliseconds(0))) {}

// The start is reserved before the wait, so that two senders never take the
// same one; once the request really starts, a late start moves the next one
// on.
bool PacingGate::WaitForTurn(std::chrono::milliseconds earliest, const DownloadWaiting& waiting) {
  std::chrono::milliseconds start;
  {
    MutexLock lock(mutex_);
    start = last_start_ ? std::max(earliest, *last_start_ + min_interval_) : earliest;
    last_start_ = start;
  }
  if (!WaitUntil(start, waiting)) return false;
  const std::chrono::milliseconds now = platform_.SteadyNow();
  MutexLock lock(mutex_);
  last_start_ = std::max(*last_start_, now);
  return true;
}

std::chrono::milliseconds PacingGate::StartFor(std::chrono::milliseconds earliest) {
  MutexLock lock(mutex_);
  return last_start_ ? std::max(earliest, *last_start_ + min_interval_) : earliest;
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
