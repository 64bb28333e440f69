// Where the store is: its host, the image host, and how downloads reach it.
// Read from the environment, then from "orvel.ini" next to the plug-in, then
// the built-in defaults.
#ifndef ORVEL_PLUGIN_STORE_SETTINGS_H_
#define ORVEL_PLUGIN_STORE_SETTINGS_H_

#include <string>

#include "platform/platform.h"

namespace orvel {

struct StoreSettings {
  std::string store_host = "books.example";
  std::string image_host = "images.books.example";
  DownloadSettings download;
};

// ORVEL_STORE_HOST, ORVEL_IMAGE_HOST, ORVEL_CA_FILE, ORVEL_CONNECT_TIMEOUT_S
// and ORVEL_TIMEOUT_S; else section "Store" of orvel.ini, keys "Host",
// "ImageHost", "CAFile", "ConnectTimeout" and "Timeout". A time-out that is
// not a whole number of seconds above 0 keeps its default; one above
// DownloadSettings::kLongestTimeoutSeconds is taken as that.
StoreSettings LoadStoreSettings(Platform& platform);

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
