// Worker threads on Windows, made with CreateThread (the toolchain's C++
// library has no std::thread) and joined before the run returns, so that
// none outlives the call that made it.
#include <windows.h>

#include <memory>
#include <vector>

#include "platform/system/system_workers.h"
#include "platform/worker_queue.h"

namespace orvel {

namespace {

class WindowsWorkers : public Workers {
 public:
  explicit WindowsWorkers(int count) {
    for (int i = 0; i < count; ++i) {
      HANDLE thread = CreateThread(nullptr, 0, &RunTasks, &queue_, 0, nullptr);
      if (thread != nullptr) threads_.push_back(thread);
    }
    // Without any thread the tasks still run, on the host's thread, when it
    // waits: slower, never stuck.
    if (threads_.empty()) no_threads_ = true;
  }
  ~WindowsWorkers() override {
    queue_.Close();
    for (HANDLE thread : threads_) {
      WaitForSingleObject(thread, INFINITE);
      CloseHandle(thread);
    }
  }

  void Post(std::function<void()> task) override {
    if (no_threads_) {
      task();
      return;
    }
    queue_.Post(std::move(task));
  }
  void WaitForAny(std::chrono::milliseconds time) override { queue_.WaitForAny(time); }

 private:
  static DWORD WINAPI RunTasks(void* queue) {
    static_cast<WorkerQueue*>(queue)->RunTasks();
    return 0;
  }

  WorkerQueue queue_;
  std::vector<HANDLE> threads_;
  bool no_threads_ = false;
};

}  // namespace

std::unique_ptr<Workers> StartSystemWorkers(int count) {
  return std::make_unique<WindowsWorkers>(count);
}

}  // namespace orvel
