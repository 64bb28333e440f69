// What the stand-in host needs from its platform: loading the plug-in,
// showing Shift-JIS text, files named by paths, and a stop request at a
// given code.
#ifndef ORVEL_HOST_HOST_PLATFORM_H_
#define ORVEL_HOST_HOST_PLATFORM_H_

#include <cstdint>
#include <optional>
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

// Paths are byte strings as the system's file functions take them: on
// Windows in the ANSI code page (Shift-JIS, where a character's second byte
// may be 0x5C, the backslash), given to the A functions unconverted.

// `path` made absolute against the current folder.
std::string AbsolutePath(const std::string& path);
// Whether `path` ends with a separator. On Windows the second byte of a
// double-byte character is not one.
bool EndsWithSeparator(const std::string& path);
// The size of a file in bytes: 0 when there is no such file; nothing when it
// cannot be told (the file may be there).
std::optional<std::uint64_t> FileSize(const std::string& path);
// Removes a file; false when it could not.
bool RemoveFile(const std::string& path);
// The folder for temporary files, ending with a separator; empty when there
// is none.
std::string TemporaryFolder();
// A path (or a system's message) as the terminal shows it.
std::string SystemTextForTerminal(const std::string& text);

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
