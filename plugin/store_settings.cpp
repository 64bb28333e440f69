#include "plugin/store_settings.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>

namespace orvel {

namespace {

class SettingSources {
 public:
  explicit SettingSources(Platform& platform)
      : platform_(platform),
        ini_path_(platform.PluginFolder() + platform.PathSeparator() + "orvel.ini") {}

  std::string Value(const char* variable, const char* key,
                    const std::string& default_value) const {
    return Value(variable, "Store", key, default_value);
  }

  std::string Value(const char* variable, const char* section, const char* key,
                    const std::string& default_value) const {
    const char* from_environment = std::getenv(variable);
    if (from_environment != nullptr && from_environment[0] != '\0') {
      return from_environment;
    }
    return platform_.ReadIniString(ini_path_, section, key, default_value);
  }

  // A large number is the longest time-out, whatever its size: `long` has
  // 32 bits on Windows, and both builds must take the same value.
  long Seconds(const char* variable, const char* key, long default_value) const {
    std::string text = Value(variable, key, std::string());
    long long seconds = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
    if (text.empty() || end != text.data() + text.size()) return default_value;
    if (error == std::errc::result_out_of_range && text[0] != '-') {
      return DownloadSettings::kLongestTimeoutSeconds;
    }
    if (error != std::errc() || seconds <= 0) return default_value;
    return static_cast<long>(
        std::min<long long>(seconds, DownloadSettings::kLongestTimeoutSeconds));
  }

 private:
  Platform& platform_;
  std::string ini_path_;
};

}  // namespace

StoreSettings LoadStoreSettings(Platform& platform) {
  SettingSources sources(platform);
  StoreSettings settings;
  settings.store_host = sources.Value("ORVEL_STORE_HOST", "Host", settings.store_host);
  settings.image_host =
      sources.Value("ORVEL_IMAGE_HOST", "ImageHost", settings.image_host);
  settings.download.ca_file = sources.Value("ORVEL_CA_FILE", "CAFile", "");
  settings.download.connect_timeout_seconds =
      sources.Seconds("ORVEL_CONNECT_TIMEOUT_S", "ConnectTimeout",
                      settings.download.connect_timeout_seconds);
  settings.download.timeout_seconds = sources.Seconds(
      "ORVEL_TIMEOUT_S", "Timeout", settings.download.timeout_seconds);
  return settings;
}

std::string OutcomeLogSetting(Platform& platform) {
  return SettingSources(platform).Value("ORVEL_LOG", "Log", "File", "");
}

bool ProgressWindowSetting(Platform& platform) {
  return SettingSources(platform).Value("ORVEL_SHOW_WINDOW", "Window", "Show", "0") == "1";
}

}  // namespace orvel
