// The sixteen services that the host exports from its own executable for
// its plug-ins, and the optional turn service. Only ISBNChkFunc and the turn
// service do work; the others do nothing.
#ifndef ORVEL_HOST_SERVICES_H_
#define ORVEL_HOST_SERVICES_H_

#include <functional>

namespace korvane {

// Called at each code's turn with its number (from 1), the number of codes
// and the code as it will be checked: it tells the progress, and tests
// request a stop at a given code through it. (The check itself may come
// earlier, with several codes in flight.)
void SetTurnObserver(std::function<void(int number, int count, const char* code)> observer);

}  // namespace korvane

#endif  // ORVEL_HOST_SERVICES_H_
