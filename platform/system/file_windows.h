// Whole writes to a Win32 file handle, for the Windows platform and its
// download client.
#ifndef ORVEL_PLATFORM_SYSTEM_FILE_WINDOWS_H_
#define ORVEL_PLATFORM_SYSTEM_FILE_WINDOWS_H_

#include <windows.h>

#include <algorithm>
#include <string_view>

namespace orvel {

// False when a write fails or writes nothing (a full disk).
inline bool WriteAll(HANDLE file, std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1 << 20));
    DWORD written = 0;
    if (!WriteFile(file, bytes.data(), chunk, &written, nullptr) || written == 0) return false;
    bytes.remove_prefix(written);
  }
  return true;
}

}  // namespace orvel

#endif  // ORVEL_PLATFORM_SYSTEM_FILE_WINDOWS_H_
