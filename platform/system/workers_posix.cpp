// Worker threads on POSIX. They start with SIGINT and SIGTERM blocked, so
// that a Ctrl-C stays pending for the host's thread, which takes it as a
// request to stop.
#include <signal.h>

#include <memory>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/system/system_workers.h"
#include "platform/worker_queue.h"

namespace orvel {

namespace {

class PosixWorkers : public Workers {
 public:
  // The stop signals are blocked while the threads are made, which start
  // with the mask of the thread that makes them: none of them ever takes a
  // stop, not even before its first line runs.
  explicit PosixWorkers(int count) {
    sigset_t stop_signals;
    sigemptyset(&stop_signals);
    sigaddset(&stop_signals, SIGINT);
    sigaddset(&stop_signals, SIGTERM);
    sigset_t before;
    pthread_sigmask(SIG_BLOCK, &stop_signals, &before);
    for (int i = 0; i < count; ++i) {
      try {
        threads_.emplace_back([this] { queue_.RunTasks(); });
      } catch (const std::system_error&) {
        break;
      }
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
  }
  ~PosixWorkers() override {
    queue_.Close();
    for (std::thread& thread : threads_) thread.join();
  }

  // Without any thread the tasks still run, on the host's thread: slower,
  // never stuck.
  void Post(std::function<void()> task) override {
    if (threads_.empty()) {
      task();
      return;
    }
    queue_.Post(std::move(task));
  }
  void WaitForAny(std::chrono::milliseconds time) override { queue_.WaitForAny(time); }

 private:
  WorkerQueue queue_;
  std::vector<std::thread> threads_;
};

}  // namespace

std::unique_ptr<Workers> StartSystemWorkers(int count) {
  return std::make_unique<PosixWorkers>(count);
}

}  // namespace orvel
