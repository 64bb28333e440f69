// A mutex for the little that download threads share. std::mutex is not
// there in every toolchain the plug-in is built with (MinGW-w64's win32
// thread model has none), so this is the system's own: an SRW lock on
// Windows, std::mutex elsewhere.
#ifndef ORVEL_PLATFORM_MUTEX_H_
#define ORVEL_PLATFORM_MUTEX_H_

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

}  // namespace orvel

#endif  // ORVEL_PLATFORM_MUTEX_H_
