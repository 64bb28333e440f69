/*
 * Implements Mutex and ConditionVariable on each platform, with one opaque pointer-sized state per
 * object. On Windows that pointer's own storage is the SRW lock or condition variable, and needs
 * no allocation. Elsewhere the constructors allocate a std::mutex or std::condition_variable_any
 * and the destructors free it. ConditionVariable reaches into the Mutex's state, so a wait gives
 * up and retakes exactly the lock the caller holds.
 */
#include "platform/mutex.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <condition_variable>
#include <mutex>
#endif

namespace orvel {

#ifdef _WIN32

// An SRW lock and a condition variable are pointer-sized values that start
// as zero.
static_assert(sizeof(SRWLOCK) == sizeof(void*));
static_assert(sizeof(CONDITION_VARIABLE) == sizeof(void*));

// A zeroed SRW lock is an unlocked one, so a null pointer is its whole initialisation.
Mutex::Mutex() : state_(nullptr) {}
Mutex::~Mutex() = default;
void Mutex::Lock() { AcquireSRWLockExclusive(reinterpret_cast<PSRWLOCK>(&state_)); }
void Mutex::Unlock() { ReleaseSRWLockExclusive(reinterpret_cast<PSRWLOCK>(&state_)); }

ConditionVariable::ConditionVariable() : state_(nullptr) {}
ConditionVariable::~ConditionVariable() = default;

void ConditionVariable::WaitFor(Mutex& mutex, std::chrono::milliseconds time) {
  // INFINITE would wait forever, so a longer finite time is one millisecond short of it; zero or a
  // negative time polls and returns at once.
  const DWORD milliseconds = time.count() <= 0          ? 0
                             : time.count() >= INFINITE ? INFINITE - 1
                                                        : static_cast<DWORD>(time.count());
  // The result is ignored: a time-out and a wake look alike here, and the caller checks its
  // condition again.
  SleepConditionVariableSRW(reinterpret_cast<PCONDITION_VARIABLE>(&state_),
                            reinterpret_cast<PSRWLOCK>(&mutex.state_), milliseconds, 0);
}

void ConditionVariable::Wait(Mutex& mutex) {
  SleepConditionVariableSRW(reinterpret_cast<PCONDITION_VARIABLE>(&state_),
                            reinterpret_cast<PSRWLOCK>(&mutex.state_), INFINITE, 0);
}

void ConditionVariable::NotifyAll() {
  WakeAllConditionVariable(reinterpret_cast<PCONDITION_VARIABLE>(&state_));
}

#else

namespace {

std::mutex& StandardMutex(void* state) { return *static_cast<std::mutex*>(state); }
std::condition_variable_any& StandardCondition(void* state) {
  return *static_cast<std::condition_variable_any*>(state);
}

}  // namespace

Mutex::Mutex() : state_(new std::mutex()) {}
Mutex::~Mutex() { delete &StandardMutex(state_); }
void Mutex::Lock() { StandardMutex(state_).lock(); }
void Mutex::Unlock() { StandardMutex(state_).unlock(); }

// The _any variant waits on the bare std::mutex as a lockable, with no std::unique_lock around it.
ConditionVariable::ConditionVariable() : state_(new std::condition_variable_any()) {}
ConditionVariable::~ConditionVariable() { delete &StandardCondition(state_); }

void ConditionVariable::WaitFor(Mutex& mutex, std::chrono::milliseconds time) {
  StandardCondition(state_).wait_for(StandardMutex(mutex.state_), time);
}

void ConditionVariable::Wait(Mutex& mutex) {
  StandardCondition(state_).wait(StandardMutex(mutex.state_));
}

void ConditionVariable::NotifyAll() { StandardCondition(state_).notify_all(); }

#endif

}  // namespace orvel
