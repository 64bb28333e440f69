// Where the store is: its host, the image host, and how downloads reach it.
// Read from the environment, then from "orvel.ini" next to the plug-in, then
// the built-in defaults.
#ifndef ORVEL_PLUGIN_STORE_SETTINGS_H_
#define ORVEL_PLUGIN_STORE_SETTINGS_H_

#include <string>

#include "platform/platform.h"
#include "plugin/polite_downloader.h"

namespace orvel {

struct StoreSettings {
  std::string store_host = "books.example";
  std::string image_host = "images.books.example";
  DownloadSettings download;
  DownloadPolicy policy;
};

// The largest page a user may allow, in megabytes.
inline constexpr long kMostPageMegabytes = 2048;

// ORVEL_STORE_HOST, ORVEL_IMAGE_HOST, ORVEL_CA_FILE, ORVEL_CONNECT_TIMEOUT_S,
// ORVEL_TIMEOUT_S, ORVEL_USER_AGENT, ORVEL_RETRIES, ORVEL_MIN_INTERVAL_MS and
// ORVEL_MAX_PAGE_MB; else section "Store" of orvel.ini, keys "Host",
// "ImageHost", "CAFile", "ConnectTimeout", "Timeout", "UserAgent", "Retries",
// "MinInterval" and "MaxPageMB". A time-out that is not a whole number of
// seconds above 0 keeps its default; one above
// DownloadSettings::kLongestTimeoutSeconds is taken as that. Numbers beyond
// their range are taken as its end (Retries 0 to 3, MaxPageMB 1 to 2048);
// anything else that is not a whole number in range keeps the default, as
// does a user agent with other than printable ASCII in it.
StoreSettings LoadStoreSettings(Platform& platform);

// "Orvel/" and the plug-in's version.
std::string DefaultUserAgent();

// The outcome log's path as configured (ORVEL_LOG, else key "File" of
// section "Log"); empty when the log is off. A relative path is the work
// folder's to resolve.
std::string OutcomeLogSetting(Platform& platform);

// Whether the run shows its progress window: ORVEL_SHOW_WINDOW, else key
// "Show" of section "Window". "1" shows it; anything else, or nothing,
// keeps it hidden for the whole run.
bool ProgressWindowSetting(Platform& platform);

}  // namespace orvel

#endif  // ORVEL_PLUGIN_STORE_SETTINGS_H_
