// The queue that the system's worker threads share: tasks in the order
// posted, a count of those finished for the host's thread to wait on, and
// the end of the run. Each platform supplies only the threads.
#ifndef ORVEL_PLATFORM_WORKER_QUEUE_H_
#define ORVEL_PLATFORM_WORKER_QUEUE_H_

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>

#include "platform/mutex.h"

namespace orvel {

class WorkerQueue {
 public:
  void Post(std::function<void()> task);
  // Returns once a task has finished since the last return, or after `time`.
  void WaitForAny(std::chrono::milliseconds time);
  // No more tasks start; the threads' loops end.
  void Close();
  // A thread's whole life: runs tasks until the queue is closed.
  void RunTasks();

 private:
  Mutex mutex_;
  ConditionVariable changed_;
  std::deque<std::function<void()>> tasks_;
  std::uint64_t finished_ = 0;
  std::uint64_t finished_seen_ = 0;
  bool closed_ = false;
};

}  // namespace orvel

#endif  // ORVEL_PLATFORM_WORKER_QUEUE_H_
