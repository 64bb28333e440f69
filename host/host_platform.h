// What the stand-in host needs from its platform: loading the plug-in,
// showing Shift-JIS text, and a stop request at a given code.
#ifndef ORVEL_HOST_HOST_PLATFORM_H_
#define ORVEL_HOST_HOST_PLATFORM_H_

#include <string>
#include <string_view>

#include "common/host_interface.h"

namespace korvane {

struct PluginLibrary {
  void* module = nullptr;
  orvel::GetInfoFunction get_info = nullptr;
  orvel::DownloadFunction download = nullptr;
};

// Loads the plug-in and finds its two exports; `error` says why not.
bool LoadPluginLibrary(const std::string& path, PluginLibrary* library,
                       std::string* error);
void UnloadPluginLibrary(PluginLibrary* library);

// The plug-in file next to the running executable.
std::string DefaultPluginPath();
// The current directory, with a trailing separator.
std::string CurrentFolderWithSeparator();
char PathSeparator();

// Shift-JIS text as the terminal shows it.
std::string ForTerminal(std::string_view shift_jis);

// Holds back stop requests (Ctrl-C) while a run is in progress, so that the
// plug-in takes them between codes.
void HoldStopRequests();
void ReleaseStopRequests();
// Requests a stop the way a user does, while a run is in progress.
void RequestStop();

// True when standard error is a terminal, where a line can be rewritten.
bool StandardErrorIsTerminal();
// Sets a variable of this process's environment, which the plug-in reads.
void SetEnvironmentValue(const std::string& name, const std::string& value);
// A value of "orvel.ini" next to the plug-in; empty when there is none.
std::string PluginSetting(const std::string& plugin_path, const std::string& section,
                          const std::string& key);

}  // namespace korvane

#endif  // ORVEL_HOST_HOST_PLATFORM_H_
