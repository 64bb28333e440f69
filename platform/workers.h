// Threads that fetch pages for the host's thread while it works on the code
// at its turn: the only threads the plug-in starts. Platform::StartWorkers
// makes them; the in-memory platform runs their tasks on the host's thread
// when it waits, in an order a test picks.
#ifndef ORVEL_PLATFORM_WORKERS_H_
#define ORVEL_PLATFORM_WORKERS_H_

#include <chrono>
#include <functional>

namespace orvel {

class Workers {
 public:
  // Drops the tasks that have not started, waits for the running ones to
  // end (a task must end soon once the run's cancel token is set) and joins
  // every thread.
  virtual ~Workers() = default;

  // Runs `task` on the first free thread; tasks start in the order posted.
  virtual void Post(std::function<void()> task) = 0;

  // On the host's thread: returns once a task has finished since the last
  // return, or after `time`.
  virtual void WaitForAny(std::chrono::milliseconds time) = 0;
};

}  // namespace orvel

#endif  // ORVEL_PLATFORM_WORKERS_H_
