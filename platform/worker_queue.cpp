/*
 * The shared task queue. Posters append under one mutex, and worker loops take tasks from the
 * front. Each post, close or finished task wakes every waiter on the one condition variable.
 */
#include "platform/worker_queue.h"

#include <utility>

namespace orvel {

void WorkerQueue::Post(std::function<void()> task) {
  MutexLock lock(mutex_);
  tasks_.push_back(std::move(task));
  changed_.NotifyAll();
}

void WorkerQueue::WaitForAny(std::chrono::milliseconds time) {
  MutexLock lock(mutex_);
  // Counts are compared, not a flag, so a task that finished since the last return makes this
  // return at once without waiting.
  if (finished_ == finished_seen_) changed_.WaitFor(mutex_, time);
  finished_seen_ = finished_;
}

void WorkerQueue::Close() {
  MutexLock lock(mutex_);
  closed_ = true;
  tasks_.clear();
  changed_.NotifyAll();
}

void WorkerQueue::RunTasks() {
  for (;;) {
    std::function<void()> task;
    {
      MutexLock lock(mutex_);
      while (!closed_ && tasks_.empty()) changed_.Wait(mutex_);
      if (closed_) return;
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    task();
    MutexLock lock(mutex_);
    ++finished_;
    changed_.NotifyAll();
  }
}

}  // namespace orvel
