// The system's threads behind Platform::StartWorkers: std::thread with the
// stop signals blocked on POSIX (workers_posix.cpp), CreateThread on Windows
// (workers_windows.cpp); both around the same queue (worker_queue.h).
#ifndef ORVEL_PLATFORM_SYSTEM_SYSTEM_WORKERS_H_
#define ORVEL_PLATFORM_SYSTEM_SYSTEM_WORKERS_H_

#include <memory>

#include "platform/workers.h"

namespace orvel {

std::unique_ptr<Workers> StartSystemWorkers(int count);

}  // namespace orvel

#endif  // ORVEL_PLATFORM_SYSTEM_SYSTEM_WORKERS_H_
