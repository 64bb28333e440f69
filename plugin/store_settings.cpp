/*
 * Reads the store's settings. Each value comes from its environment variable when that is set and
 * not empty, else from orvel.ini in the plug-in folder, and the built-in value is passed to that
 * ini read as its default. SettingSources holds the ini path and finds each value's text; Number
 * turns the text into a whole number, and Seconds narrows that number to a time-out.
 * LoadStoreSettings starts from a default StoreSettings and replaces its fields one at a time. The
 * log and window settings are read the same way from sections of their own.
 */
#include "plugin/store_settings.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>

#include "plugin/identity.h"

namespace orvel {

namespace {

class SettingSources {
 public:
  explicit SettingSources(Platform& platform)
      : platform_(platform),
        ini_path_(platform.PluginFolder() + platform.PathSeparator() + "orvel.ini") {}

  std::string Value(const char* variable, const char* key,
                    const std::string& default_value) const {
    // The two-key form reads section "Store"; the four-key form is for the log and window
    // settings.
    return Value(variable, "Store", key, default_value);
  }

  std::string Value(const char* variable, const char* section, const char* key,
                    const std::string& default_value) const {
    const char* from_environment = std::getenv(variable);
    // An empty variable counts as unset, so "ORVEL_TIMEOUT_S=" falls through to the ini file.
    if (from_environment != nullptr && from_environment[0] != '\0') {
      return from_environment;
    }
    return platform_.ReadIniString(ini_path_, section, key, default_value);
  }

  // A large number is the longest time-out, whatever its size: `long` has
  // 32 bits on Windows, and both builds must take the same value.
  long Seconds(const char* variable, const char* key, long default_value) const {
    return static_cast<long>(
        Number(variable, key, default_value, 1, DownloadSettings::kLongestTimeoutSeconds));
  }

  // A whole number from `lowest` up; one above `highest`, however large, is
  // `highest`. Anything else gives the default.
  long long Number(const char* variable, const char* key, long long default_value,
                   long long lowest, long long highest) const {
    std::string text = Value(variable, key, std::string());
    long long number = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    // "5x" stops parsing before the x, so the end is short and the default is used; an empty text
    // gives the default as well.
    if (text.empty() || end != text.data() + text.size()) return default_value;
    // "99999999999999999999" overflows and gives `highest`. The same digits with a leading '-'
    // fall through to the next line and give the default.
    if (error == std::errc::result_out_of_range && text[0] != '-') return highest;
    // Below `lowest` gives the default and is not clamped: "0" for a time-out, whose lowest is 1,
    // keeps the default.
    if (error != std::errc() || number < lowest) return default_value;
    return std::min(number, highest);
  }

 private:
  Platform& platform_;
  std::string ini_path_;
};

// What a header may carry: printable ASCII, and something of it. A line
// break would start a header of its own.
bool IsHeaderValue(const std::string& text) {
  if (text.find_first_not_of(' ') == std::string::npos) return false;
  // Whether char is signed or not, a byte of 0x80 or above fails one of the two bounds.
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
}

}  // namespace

StoreSettings LoadStoreSettings(Platform& platform) {
  SettingSources sources(platform);
  StoreSettings settings;
  settings.store_host = sources.Value("ORVEL_STORE_HOST", "Host", settings.store_host);
  settings.image_host =
      sources.Value("ORVEL_IMAGE_HOST", "ImageHost", settings.image_host);
  // The CA file has no built-in value, so it is empty unless it is configured.
  settings.download.ca_file = sources.Value("ORVEL_CA_FILE", "CAFile", "");
  settings.download.connect_timeout_seconds =
      sources.Seconds("ORVEL_CONNECT_TIMEOUT_S", "ConnectTimeout",
                      settings.download.connect_timeout_seconds);
  settings.download.timeout_seconds = sources.Seconds(
      "ORVEL_TIMEOUT_S", "Timeout", settings.download.timeout_seconds);
  settings.download.user_agent = sources.Value("ORVEL_USER_AGENT", "UserAgent", "");
  // An empty, all-blank or non-ASCII user agent is replaced with DefaultUserAgent.
  if (!IsHeaderValue(settings.download.user_agent)) {
    settings.download.user_agent = DefaultUserAgent();
  }
  // MaxPageMB=3 gives 3 × 1024 × 1024 = 3145728 bytes. The clamp at kMostPageMegabytes caps the
  // result at 2048 MiB, which the 64-bit product holds.
  settings.download.max_body_bytes =
      1024ULL * 1024 *
      static_cast<std::uint64_t>(sources.Number(
          "ORVEL_MAX_PAGE_MB", "MaxPageMB",
          DownloadSettings::kDefaultMaxBodyBytes / (1024 * 1024), 1, kMostPageMegabytes));
  settings.policy.retries = static_cast<int>(sources.Number(
      "ORVEL_RETRIES", "Retries", settings.policy.retries, 0, DownloadPolicy::kMostRetries));
  // The default of 0 means no wait between requests; the top of the range is the longest time-out
  // expressed in milliseconds.
  settings.policy.min_interval_milliseconds =
      sources.Number("ORVEL_MIN_INTERVAL_MS", "MinInterval", 0, 0,
                     1000LL * DownloadSettings::kLongestTimeoutSeconds);
  return settings;
}

std::string DefaultUserAgent() { return "Orvel/" + std::string(kPluginVersion); }

std::string OutcomeLogSetting(Platform& platform) {
  return SettingSources(platform).Value("ORVEL_LOG", "Log", "File", "");
}

bool ProgressWindowSetting(Platform& platform) {
  // Only the exact text "1" shows the window; "yes" or "2" do not.
  return SettingSources(platform).Value("ORVEL_SHOW_WINDOW", "Window", "Show", "0") == "1";
}

}  // namespace orvel
