#include "platform/mutex.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <mutex>
#endif

namespace orvel {

#ifdef _WIN32

// An SRW lock is a pointer-sized value that starts as zero.
static_assert(sizeof(SRWLOCK) == sizeof(void*));

Mutex::Mutex() : state_(nullptr) {}
Mutex::~Mutex() = default;
void Mutex::Lock() { AcquireSRWLockExclusive(reinterpret_cast<PSRWLOCK>(&state_)); }
void Mutex::Unlock() { ReleaseSRWLockExclusive(reinterpret_cast<PSRWLOCK>(&state_)); }

#else

Mutex::Mutex() : state_(new std::mutex()) {}
Mutex::~Mutex() { delete static_cast<std::mutex*>(state_); }
void Mutex::Lock() { static_cast<std::mutex*>(state_)->lock(); }
void Mutex::Unlock() { static_cast<std::mutex*>(state_)->unlock(); }

#endif

}  // namespace orvel
