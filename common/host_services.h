// The binding to the host's services, exported by its executable
// "korvane.exe": bound at the start of every run, released at its end.
#ifndef ORVEL_COMMON_HOST_SERVICES_H_
#define ORVEL_COMMON_HOST_SERVICES_H_

#include <string_view>

#include "common/host_interface.h"
#include "text/text.h"

namespace orvel {

class Platform;

// Loads "<executable folder>/korvane.exe" and looks up the sixteen services
// of kHostServiceNames.
// Shows the host's messages and answers false when the module or a service
// is missing.
bool BindHost(Platform& platform);

// Releases the host module if a load succeeded.
void ReleaseHost(Platform& platform);

// Tells a host that exports the optional turn service of code `number` of
// `count`, whose check will be about `code`; nothing for any other host.
void CodeTurn(int number, int count, std::string_view code);

// The host's normalised form of `code`; empty when the host answers null.
Text ISBNChkFunc(std::string_view code);

}  // namespace orvel

#endif  // ORVEL_COMMON_HOST_SERVICES_H_
