// The plug-in's own settings: where the store is, how downloads reach it,
// the outcome log, the page cache and the progress window. Each is read from the
// environment, then from "orvel.ini" next to the plug-in, then the built-in
// default, all through the platform, once at the start of a call.
#ifndef ORVEL_PLUGIN_PLUGIN_SETTINGS_H_
#define ORVEL_PLUGIN_PLUGIN_SETTINGS_H_

#include <string>

#include "platform/download.h"
#include "plugin/page_cache.h"
#include "plugin/polite_downloader.h"

namespace orvel {

class Platform;

struct PluginSettings {
  std::string store_host = "books.example";
  std::string image_host = "images.books.example";
  DownloadSettings download;
  DownloadPolicy policy;
  // The outcome log's path as configured; empty when the log is off. A
  // relative path is the work folder's to resolve.
  std::string log_file;
  // The file of the names that the dictionaries lacked, rewritten by each
  // run; empty when off. A relative path is the work folder's to resolve.
  std::string unmatched_file;
  // The file that the run appends each code's explanation to (korvane.exe
  // --explain sets it); empty when off. A relative path is the work folder's.
  std::string explain_file;
  PageCacheSettings cache;
  // Whether the run shows its progress window.
  bool show_window = false;
  // How many codes may have their downloads in flight at once, 1 to 4.
  int parallel = 1;
  // After this many codes in a row that never reached the store the run
  // ends, as a stop ends it; 0 never.
  int give_up_after = 0;
};

// The largest page a user may allow, in megabytes.
inline constexpr long kMostPageMegabytes = 2048;
// The most codes a user may have in flight at once.
inline constexpr int kMostParallel = 4;
// GiveUpAfter beyond this is taken as this.
inline constexpr int kMostGiveUpAfter = 1000000;

// Section "Store": ORVEL_STORE_HOST or "Host", ORVEL_IMAGE_HOST or
// "ImageHost", ORVEL_CA_FILE or "CAFile", ORVEL_CONNECT_TIMEOUT_S or
// "ConnectTimeout", ORVEL_TIMEOUT_S or "Timeout", ORVEL_USER_AGENT or
// "UserAgent", ORVEL_RETRIES or "Retries", ORVEL_MIN_INTERVAL_MS or
// "MinInterval", ORVEL_MAX_PAGE_MB or "MaxPageMB", ORVEL_PARALLEL or
// "Parallel", ORVEL_GIVE_UP_AFTER or "GiveUpAfter". ORVEL_LOG or "File" of section "Log", ORVEL_UNMATCHED or
// "Unmatched" of section "Log"; ORVEL_EXPLAIN only from the environment.
// Section "Cache": ORVEL_CACHE_DIR or "Folder", ORVEL_CACHE_MAX_AGE_DAYS or
// "MaxAgeDays" (0 to 36500), ORVEL_CACHE_MAX_MB or "MaxMB" (1 to 1048576),
// ORVEL_OFFLINE or "Offline" ("1" is offline); ORVEL_CACHE_REFRESH=1 (the
// environment only: one run's wish) refreshes.
// ORVEL_SHOW_WINDOW or "Show" of section "Window": "1" shows the window,
// anything else keeps it hidden.
//
// A time-out that is not a whole number of seconds above 0 keeps its
// default; one above DownloadSettings::kLongestTimeout is taken as that.
// Numbers beyond their range are taken as its end (Retries 0 to 3, MaxPageMB
// 1 to 2048, Parallel 1 to 4); anything else that is not a whole number in range keeps the
// default, as does a user agent with other than printable ASCII in it.
PluginSettings LoadPluginSettings(Platform& platform);

// A file setting's path: `configured` itself when absolute, else in the
// work folder.
std::string PathInWorkFolder(const std::string& configured, const std::string& work_folder);

// "Orvel/" and the plug-in's version.
std::string DefaultUserAgent();

}  // namespace orvel

#endif  // ORVEL_PLUGIN_PLUGIN_SETTINGS_H_
