// How a run's requests share the store: the least gap between the starts of
// any two of them, whichever sender makes them; at most so many at once; a
// pause that the store asked for holds every sender. One gate serves every
// sender of a run, on any thread.
#ifndef ORVEL_PLUGIN_PACING_GATE_H_
#define ORVEL_PLUGIN_PACING_GATE_H_

#include <chrono>
#include <vector>

#include "platform/download.h"
#include "platform/mutex.h"

namespace orvel {

class Platform;

class PacingGate {
 public:
  // How often a wait asks whether a stop was requested.
  static constexpr std::chrono::milliseconds kStopPoll{100};

  // `connections`: how many requests may be under way at once.
  PacingGate(Platform& platform, std::chrono::milliseconds min_interval, int connections = 1);

  // Waits until a request may start, not before `earliest` on the platform's
  // steady clock, and takes that start and a connection; false when a stop
  // came first. Each true is followed by RequestEnded.
  bool WaitForTurn(std::chrono::milliseconds earliest, const DownloadWaiting& waiting);
  // The request's connection is free again; a busy store's answer without
  // Retry-After leaves the run one connection from now on.
  void RequestEnded(const DownloadResult& result);

  // The start that a request asking for `earliest` would get now.
  std::chrono::milliseconds StartFor(std::chrono::milliseconds earliest);
  // No request of any sender starts before `until`.
  void PauseAll(std::chrono::milliseconds until);

  int connections();

 private:
  // The first start from `earliest` and `now` on that keeps the interval to
  // every start taken; with mutex_ held.
  std::chrono::milliseconds FirstFreeStart(std::chrono::milliseconds earliest,
                                           std::chrono::milliseconds now) const;
  // Sleeps until `when`, asking for a stop every kStopPoll; false on a stop.
  bool WaitUntil(std::chrono::milliseconds when, const DownloadWaiting& waiting);

  Platform& platform_;
  const std::chrono::milliseconds min_interval_;
  Mutex mutex_;
  std::vector<std::chrono::milliseconds> starts_;  // taken, in order; recent and to come
  std::chrono::milliseconds paused_until_{0};
  int connections_;
  int under_way_ = 0;
};

}  // namespace orvel

#endif  // ORVEL_PLUGIN_PACING_GATE_H_
