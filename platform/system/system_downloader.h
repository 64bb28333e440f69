// The system's download client behind Platform::OpenDownloader: libcurl on
// POSIX (download_posix.cpp), WinINet on Windows (download_windows.cpp).
#ifndef ORVEL_PLATFORM_SYSTEM_SYSTEM_DOWNLOADER_H_
#define ORVEL_PLATFORM_SYSTEM_SYSTEM_DOWNLOADER_H_

#include <memory>

#include "platform/download.h"

namespace orvel {

std::unique_ptr<Downloader> OpenSystemDownloader(const DownloadSettings& settings,
                                                 DownloadWaiting waiting);

}  // namespace orvel

#endif  // ORVEL_PLATFORM_SYSTEM_SYSTEM_DOWNLOADER_H_
