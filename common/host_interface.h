// The binary interface between the host ("korvane.exe") and the plug-in: the
// calling convention, the plug-in's two exports and the host's sixteen
// services, each with its name. Both sides build against this one header and
// check their definitions against it, so that a signature or a name can only
// change on both sides at once.
#ifndef ORVEL_COMMON_HOST_INTERFACE_H_
#define ORVEL_COMMON_HOST_INTERFACE_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

// The Windows standard calling convention (the callee removes its arguments),
// which the host's exports and services use. Elsewhere there is one convention.
#if defined(_WIN32) && !defined(_WIN64)
#define ORVEL_STDCALL __attribute__((stdcall))
#else
#define ORVEL_STDCALL
#endif

namespace orvel {

// The plug-in's exports, as the host looks them up.

// Copies the identity texts into the five caller-owned buffers of `size`
// bytes: the batch entry's name, the description, the credits, the version
// and the kind.
using GetInfoFunction = void(ORVEL_STDCALL*)(std::int32_t unused, char* name,
                                             char* description, char* credits,
                                             char* version, char* kind, std::int32_t size);
inline constexpr char kGetInfoExportName[] = "funcGetInfo";

// Runs one batch look-up and writes the output file.
using DownloadFunction = void(ORVEL_STDCALL*)(const char* work_folder,
                                              const char* output_path,
                                              const char* code_list);
inline constexpr char kDownloadExportName[] = "DownlaodFunc";  // the host's spelling

// The host's services, exported by its executable, which the plug-in loads
// from the host's folder under this name.
inline constexpr char kHostExecutableName[] = "korvane.exe";

// The host's normalised form of `code`, or null; the text belongs to the host.
using IsbnCheckFunction = const char*(ORVEL_STDCALL*)(const char* code);

// The sixteen services in the order the plug-in looks them up, as an X-macro:
// CALLED(name, type) for the one the plug-in calls, UNUSED(name) for the
// fifteen it only requires to be there. The host defines its services from
// this list, so a name cannot be missing on either side.
#define ORVEL_HOST_SERVICES(CALLED, UNUSED)                                       \
  UNUSED(InternetConnectFunc) UNUSED(HTTPDownloadFunc) UNUSED(HTTPBinaryDownloadFunc) \
  UNUSED(HTTPFlagDownloadFunc) UNUSED(RefreshFunc) UNUSED(ExportFunc)             \
  UNUSED(InportFunc) CALLED(ISBNChkFunc, IsbnCheckFunction) UNUSED(JANChkFunc)    \
  UNUSED(ASINChkFunc) UNUSED(PluginListFunc) UNUSED(AcquireCDShow)                \
  UNUSED(WaitWindowView) UNUSED(WaitBarView) UNUSED(WaitWindowClose)              \
  UNUSED(SelectExportFunc)

#define ORVEL_CALLED_SERVICE_NAME(name, type) #name,
#define ORVEL_UNUSED_SERVICE_NAME(name) #name,
inline constexpr std::array<const char*, 16> kHostServiceNames = {
    ORVEL_HOST_SERVICES(ORVEL_CALLED_SERVICE_NAME, ORVEL_UNUSED_SERVICE_NAME)};
#undef ORVEL_CALLED_SERVICE_NAME
#undef ORVEL_UNUSED_SERVICE_NAME

// An optional service, looked up after the sixteen; a host without it runs
// the same. Called on the host's thread at each code's turn, before the code
// is looked up: the code's number (from 1), the number of codes, and the
// code as the host's check will be asked about it. The catalogue application
// has none; korvane.exe counts its progress line by it, since with several
// codes in flight the check of a code comes before its turn.
using CodeTurnFunction = void(ORVEL_STDCALL*)(std::int32_t number, std::int32_t count,
                                              const char* code);
inline constexpr char kCodeTurnServiceName[] = "OrvelCodeTurn";

// The position of `name` in kHostServiceNames; its size when it is not there.
constexpr std::size_t HostServiceIndex(std::string_view name) {
  for (std::size_t i = 0; i < kHostServiceNames.size(); ++i) {
    if (name == kHostServiceNames[i]) return i;
  }
  return kHostServiceNames.size();
}

}  // namespace orvel

#endif  // ORVEL_COMMON_HOST_INTERFACE_H_
