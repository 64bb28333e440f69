// The distance a run keeps between its requests: the least gap between the
// starts of any two of them, whichever sender makes them. One gate serves
// every sender of a run, on any thread.
#ifndef ORVEL_PLUGIN_PACING_GATE_H_
#define ORVEL_PLUGIN_PACING_GATE_H_

#include <chrono>
#include <optional>

#include "platform/download.h"
#include "platform/mutex.h"

namespace orvel {

class Platform;

class PacingGate {
 public:
  // How often a wait asks whether a stop was requested.
  static constexpr std::chrono::milliseconds kStopPoll{100};

  PacingGate(Platform& platform, std::chrono::milliseconds min_interval);

  // Waits until a request may start, not before `earliest` on the platform's
  // steady clock, and takes that start; false when a stop came first.
  bool WaitForTurn(std::chrono::milliseconds earliest, const DownloadWaiting& waiting);
  // The start that a request asking for `earliest` would get now.
  std::chrono::milliseconds StartFor(std::chrono::milliseconds earliest);

 private:
  // Sleeps until `when`, asking for a stop every kStopPoll; false on a stop.
  bool WaitUntil(std::chrono::milliseconds when, const DownloadWaiting& waiting);

  Platform& platform_;
  const std::chrono::milliseconds min_interval_;
  Mutex mutex_;
  std::optional<std::chrono::milliseconds> last_start_;  // the latest start taken
};

}  // namespace orvel

#endif  // ORVEL_PLUGIN_PACING_GATE_H_
