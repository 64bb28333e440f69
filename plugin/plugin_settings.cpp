/*
 * Loads every plug-in setting once. Each SettingSource names an environment variable and, for most
 * settings, a section and key of orvel.ini. SettingReader tries the variable first, then the ini
 * file in the plug-in folder, then the caller's default. Numeric settings pass through Number:
 * anything that is not a whole number at or above its lowest keeps the default, and a number above
 * its range becomes the range's top. LoadPluginSettings starts from a default PluginSettings and
 * replaces it field by field, passing the struct's own values as fallbacks except where a literal
 * is given.
 */
#include "plugin/plugin_settings.h"

#include <algorithm>
#include <charconv>

#include "platform/platform.h"
#include "plugin/identity.h"

namespace orvel {

namespace {

// Where one setting is read: a variable of the environment, else a key of
// a section of orvel.ini (none for a setting that only a host or a test
// gives).
struct SettingSource {
  // Read first; a set, non-empty value wins over the ini file.
  const char* variable;
  // Null when the setting has no ini entry; Text then goes straight to the default, and key is
  // never read.
  const char* section;
  const char* key;
};

constexpr SettingSource kStoreHost{"ORVEL_STORE_HOST", "Store", "Host"};
constexpr SettingSource kImageHost{"ORVEL_IMAGE_HOST", "Store", "ImageHost"};
constexpr SettingSource kCaFile{"ORVEL_CA_FILE", "Store", "CAFile"};
constexpr SettingSource kConnectTimeout{"ORVEL_CONNECT_TIMEOUT_S", "Store", "ConnectTimeout"};
constexpr SettingSource kTimeout{"ORVEL_TIMEOUT_S", "Store", "Timeout"};
constexpr SettingSource kUserAgent{"ORVEL_USER_AGENT", "Store", "UserAgent"};
constexpr SettingSource kRetries{"ORVEL_RETRIES", "Store", "Retries"};
constexpr SettingSource kMinInterval{"ORVEL_MIN_INTERVAL_MS", "Store", "MinInterval"};
constexpr SettingSource kMaxPage{"ORVEL_MAX_PAGE_MB", "Store", "MaxPageMB"};
constexpr SettingSource kParallel{"ORVEL_PARALLEL", "Store", "Parallel"};
constexpr SettingSource kGiveUpAfter{"ORVEL_GIVE_UP_AFTER", "Store", "GiveUpAfter"};
constexpr SettingSource kLogFile{"ORVEL_LOG", "Log", "File"};
constexpr SettingSource kUnmatchedFile{"ORVEL_UNMATCHED", "Log", "Unmatched"};
// Only the environment turns the explanation file on, since the null section makes Text skip the
// ini.
constexpr SettingSource kExplainFile{"ORVEL_EXPLAIN", nullptr, nullptr};
constexpr SettingSource kCacheFolder{"ORVEL_CACHE_DIR", "Cache", "Folder"};
constexpr SettingSource kCacheMaxAge{"ORVEL_CACHE_MAX_AGE_DAYS", "Cache", "MaxAgeDays"};
constexpr SettingSource kCacheMaxSize{"ORVEL_CACHE_MAX_MB", "Cache", "MaxMB"};
constexpr SettingSource kOffline{"ORVEL_OFFLINE", "Cache", "Offline"};
// Not in orvel.ini: a refresh is asked for one run (korvane.exe --refresh).
constexpr SettingSource kRefresh{"ORVEL_CACHE_REFRESH", nullptr, nullptr};
constexpr SettingSource kShowWindow{"ORVEL_SHOW_WINDOW", "Window", "Show"};

// Holds the platform by reference, so it must not outlive it; the ini path is built once, from the
// plug-in folder.
class SettingReader {
 public:
  explicit SettingReader(Platform& platform)
      : platform_(platform),
        ini_path_(platform.PluginFolder() + platform.PathSeparator() + "orvel.ini") {}

  std::string Text(const SettingSource& source, const std::string& default_value) const {
    std::string from_environment = platform_.EnvironmentValue(source.variable);
    // An empty variable counts as unset, so it cannot blank a setting that the ini gives.
    if (!from_environment.empty()) return from_environment;
    if (source.section == nullptr) return default_value;
    return platform_.ReadIniString(ini_path_, source.section, source.key, default_value);
  }

  // A large number is the longest time-out, whatever its size: `long` has
  // 32 bits on Windows, and both builds must take the same value.
  std::chrono::seconds Seconds(const SettingSource& source,
                               std::chrono::seconds default_value) const {
    // Clamped to 1 through kLongestTimeout seconds: "0" or "-3" keeps the default, and
    // "99999999999999999999" gives the longest.
    return std::chrono::seconds(
        Number(source, default_value.count(), 1, DownloadSettings::kLongestTimeout.count()));
  }

  // A whole number from `lowest` up; one above `highest`, however large, is
  // `highest`. Anything else gives the default.
  long long Number(const SettingSource& source, long long default_value, long long lowest,
                   long long highest) const {
    // The empty fallback makes a missing setting fail the empty check below, which returns
    // default_value.
    std::string text = Text(source, std::string());
    long long number = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    // The whole text must be the number: "12s", " 12" and "+12" all stop from_chars early or at
    // the start, so they keep the default.
    if (text.empty() || end != text.data() + text.size()) return default_value;
    // On out_of_range, from_chars still consumes every digit, so an overlong positive number
    // reaches here and becomes highest; an overlong negative one falls to the default below.
    if (error == std::errc::result_out_of_range && text[0] != '-') return highest;
    if (error != std::errc() || number < lowest) return default_value;
    // E.g. lowest 1, highest 4: "9" gives 4, "3" gives 3, and "0" already gave the default above.
    return std::min(number, highest);
  }

 private:
  Platform& platform_;
  std::string ini_path_;
};

// What a header may carry: printable ASCII, and something of it. A line
// break would start a header of its own.
bool IsHeaderValue(const std::string& text) {
  // Empty text, or text of spaces only, is refused, so the default agent takes its place.
  if (text.find_first_not_of(' ') == std::string::npos) return false;
  // Control characters, CR and LF included, are refused, as is any byte at or above 0x7F.
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
}

// Turns megabyte counts into bytes and back.
constexpr long long kMegabyte = 1024 * 1024;
// About a hundred years, the top of MaxAgeDays.
constexpr long long kMostCacheAgeDays = 36500;
// The top of MaxMB: 1,048,576 megabytes.
constexpr long long kMostCacheMegabytes = 1024 * 1024;

}  // namespace

PluginSettings LoadPluginSettings(Platform& platform) {
  const SettingReader read(platform);
  PluginSettings settings;
  settings.store_host = read.Text(kStoreHost, settings.store_host);
  settings.image_host = read.Text(kImageHost, settings.image_host);
  DownloadSettings& download = settings.download;
  download.ca_file = read.Text(kCaFile, "");
  download.connect_timeout = read.Seconds(kConnectTimeout, download.connect_timeout);
  download.timeout = read.Seconds(kTimeout, download.timeout);
  download.user_agent = read.Text(kUserAgent, "");
  // An unset agent is empty and fails this check too, so it also falls back to DefaultUserAgent.
  if (!IsHeaderValue(download.user_agent)) download.user_agent = DefaultUserAgent();
  // Read in megabytes, 1 to kMostPageMegabytes, then scaled. The default is kDefaultMaxBodyBytes
  // in whole megabytes, rounded down. "8" gives 8388608 bytes, and "4096" is clamped to 2048,
  // which is 2147483648 bytes.
  download.max_body_bytes =
      kMegabyte *
      static_cast<std::uint64_t>(read.Number(
          kMaxPage, DownloadSettings::kDefaultMaxBodyBytes / kMegabyte, 1, kMostPageMegabytes));
  settings.policy.retries = static_cast<int>(
      read.Number(kRetries, settings.policy.retries, 0, DownloadPolicy::kMostRetries));
  // The interval may be as long as the longest time-out, counted in milliseconds; unset or invalid
  // gives 0.
  settings.policy.min_interval = std::chrono::milliseconds(read.Number(
      kMinInterval, 0, 0, std::chrono::milliseconds(DownloadSettings::kLongestTimeout).count()));
  settings.parallel =
      static_cast<int>(read.Number(kParallel, settings.parallel, 1, kMostParallel));
  settings.give_up_after =
      static_cast<int>(read.Number(kGiveUpAfter, settings.give_up_after, 0, kMostGiveUpAfter));
  settings.log_file = read.Text(kLogFile, "");
  settings.unmatched_file = read.Text(kUnmatchedFile, "");
  settings.explain_file = read.Text(kExplainFile, "");
  PageCacheSettings& cache = settings.cache;
  cache.folder = read.Text(kCacheFolder, "");
  // 0 is in range here, unlike the cache size below.
  cache.max_age_days =
      static_cast<int>(read.Number(kCacheMaxAge, cache.max_age_days, 0, kMostCacheAgeDays));
  // Cast to fit Number's signed parameter; 1 is the lowest, so "0" keeps the default.
  cache.max_megabytes = static_cast<std::uint64_t>(read.Number(
      kCacheMaxSize, static_cast<long long>(cache.max_megabytes), 1, kMostCacheMegabytes));
  // Only the exact text "1" turns these on; "true", "yes" or " 1" leave them off.
  cache.offline = read.Text(kOffline, "0") == "1";
  cache.refresh = read.Text(kRefresh, "0") == "1";
  settings.show_window = read.Text(kShowWindow, "0") == "1";
  return settings;
}

// A configured path that is not absolute is appended to work_folder with no separator added:
// "logs\out.txt" with "D:\work\" gives "D:\work\logs\out.txt".
std::string PathInWorkFolder(const std::string& configured, const std::string& work_folder) {
  const bool absolute = configured.starts_with('/') || configured.starts_with('\\') ||
                        (configured.size() >= 2 && configured[1] == ':');  // a drive letter
  return absolute ? configured : work_folder + configured;
}

std::string DefaultUserAgent() { return "Orvel/" + std::string(kPluginVersion); }

}  // namespace orvel
