// The sixteen services that the host exports from its own executable for
// its plug-ins. Only ISBNChkFunc does work; the others do nothing.
#ifndef ORVEL_HOST_SERVICES_H_
#define ORVEL_HOST_SERVICES_H_

#include <functional>

namespace korvane {

// Called with the 1-based number of each ISBNChkFunc call and the code it
// checks: the run calls it once for every code, in order, so it tells the
// progress (and tests request a stop at a given code through it).
void SetCheckObserver(std::function<void(int call, const char* code)> observer);

}  // namespace korvane

#endif  // ORVEL_HOST_SERVICES_H_
