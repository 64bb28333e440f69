// A mutex and a condition variable for the little that download threads
// share. The standard ones are not there in every toolchain the plug-in is
// built with (MinGW-w64's win32 thread model has none), so these are the
// system's own: an SRW lock and a condition variable on Windows, the
// standard ones elsewhere.
#ifndef ORVEL_PLATFORM_MUTEX_H_
#define ORVEL_PLATFORM_MUTEX_H_

#include <chrono>

namespace orvel {

class Mutex {
 public:
  Mutex();
  ~Mutex();
  Mutex(const Mutex&) = delete;
  Mutex& operator=(const Mutex&) = delete;

  void Lock();
  void Unlock();

 private:
  friend class ConditionVariable;

  // An SRWLOCK, or a std::mutex made in the constructor.
  void* state_;
};

// Holds a mutex for the life of a scope.
class MutexLock {
 public:
  explicit MutexLock(Mutex& mutex) : mutex_(mutex) { mutex_.Lock(); }
  ~MutexLock() { mutex_.Unlock(); }
  MutexLock(const MutexLock&) = delete;
  MutexLock& operator=(const MutexLock&) = delete;

 private:
  Mutex& mutex_;
};

class ConditionVariable {
 public:
  ConditionVariable();
  ~ConditionVariable();
  ConditionVariable(const ConditionVariable&) = delete;
  ConditionVariable& operator=(const ConditionVariable&) = delete;

  // With `mutex` held: lets it go until notified, or `time` passed, then
  // takes it again. May wake early; the caller checks what it waits for.
  void WaitFor(Mutex& mutex, std::chrono::milliseconds time);
  void Wait(Mutex& mutex);
  void NotifyAll();

 private:
  // A CONDITION_VARIABLE, or a std::condition_variable_any made in the
  // constructor.
  void* state_;
};

}  // namespace orvel

#endif  // ORVEL_PLATFORM_MUTEX_H_
