// ini_defaults_check.exe: reads the release package's orvel.ini with the
// system's GetPrivateProfileStringA, as the plug-in does on Windows, and
// finds exactly the documented keys, each with the plug-in's default but
// GiveUpAfter, which the package sets to 3.
//
//   ini_defaults_check.exe FOLDER_WITH_ORVEL_INI EMPTY_FOLDER
//
// 1. The sections, and every section's keys as the reader lists them, must
//    be the table below, no key more or less, each with its value.
// 2. The explanation lines (";..."): the reader lists none of them, but
//    reads each as a key of its own, named with its ";", so none can stand
//    for a documented key: asked for by its text up to its first "=", a
//    line gives back the rest of it, and a line without "=" (a key without a
//    value) gives the default. What it did with each line is counted.
// 3. The plug-in's own settings read with this orvel.ini next to it must be
//    the settings it has with no orvel.ini at all (EMPTY_FOLDER), but
//    GiveUpAfter: 3 with the file, 0 without.
// Prints each key and value; exit status 1 when anything differs.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "platform/platform_wrapper.h"
#include "plugin/identity.h"
#include "plugin/plugin_settings.h"

namespace {

using orvel::DownloadSettings;
using orvel::Platform;
using orvel::PluginSettings;

// The package's GiveUpAfter; the plug-in's own default is 0.
constexpr int kPackageGiveUpAfter = 3;

struct DocumentedKey {
  const char* section;
  const char* key;
  std::string value;
};

// The keys that the guides and orvel.ini document, with the defaults of the
// code where the code reads the key.
std::vector<DocumentedKey> DocumentedKeys() {
  const PluginSettings store;
  const DownloadSettings download;
  const orvel::PageCacheSettings cache;
  return {
      {"Store", "Host", store.store_host},
      {"Store", "ImageHost", store.image_host},
      {"Store", "ConnectTimeout", std::to_string(download.connect_timeout.count())},
      {"Store", "Timeout", std::to_string(download.timeout.count())},
      {"Store", "UserAgent", orvel::DefaultUserAgent()},
      {"Store", "Retries", std::to_string(store.policy.retries)},
      {"Store", "MinInterval", std::to_string(store.policy.min_interval.count())},
      {"Store", "MaxPageMB",
       std::to_string(DownloadSettings::kDefaultMaxBodyBytes / (1024 * 1024))},
      {"Store", "Parallel", std::to_string(store.parallel)},
      // The one value that is not the default: a person with the cable out
      // clicks four times, not once a code. Without the key, 0.
      {"Store", "GiveUpAfter", std::to_string(kPackageGiveUpAfter)},
      {"Log", "File", ""},
      {"Log", "Unmatched", store.unmatched_file},
      {"Cache", "Folder", cache.folder},
      {"Cache", "MaxAgeDays", std::to_string(cache.max_age_days)},
      {"Cache", "MaxMB", std::to_string(cache.max_megabytes)},
      {"Cache", "Offline", cache.offline ? "1" : "0"},
      {"Window", "Show", "0"},
  };
}

// The system's platform, with the plug-in's folder moved to `folder` and no
// environment: the environment comes before orvel.ini, and none of it may
// count here.
class PluginInFolder : public orvel::PlatformWrapper {
 public:
  explicit PluginInFolder(std::string folder)
      : PlatformWrapper(Platform::Default()), folder_(std::move(folder)) {}

  std::string PluginFolder() override { return folder_; }
  std::string EnvironmentValue(const char*) override { return std::string(); }

 private:
  std::string folder_;
};

// A list of zero-terminated names ending with an empty one, as the reader
// returns sections and keys.
std::vector<std::string> Names(const char* list) {
  std::vector<std::string> names;
  for (const char* name = list; *name != '\0'; name += names.back().size() + 1) {
    names.emplace_back(name);
  }
  return names;
}

int failures = 0;

void Differs(const std::string& what) {
  std::printf("DIFFERENT %s\n", what.c_str());
  ++failures;
}

void CheckKeys(const std::string& ini) {
  std::vector<DocumentedKey> documented = DocumentedKeys();
  std::map<std::string, std::map<std::string, std::string>> expected;
  for (const DocumentedKey& key : documented) expected[key.section][key.key] = key.value;

  static char buffer[65536];
  GetPrivateProfileSectionNamesA(buffer, sizeof(buffer), ini.c_str());
  std::vector<std::string> sections = Names(buffer);
  if (sections.size() != expected.size()) {
    Differs(std::to_string(sections.size()) + " sections, documented " +
            std::to_string(expected.size()));
  }
  for (const std::string& section : sections) {
    auto documented_section = expected.find(section);
    if (documented_section == expected.end()) {
      Differs("section [" + section + "] is not documented");
      continue;
    }
    GetPrivateProfileStringA(section.c_str(), nullptr, "", buffer, sizeof(buffer), ini.c_str());
    std::map<std::string, std::string> keys = documented_section->second;
    for (const std::string& key : Names(buffer)) {
      if (key.starts_with(";")) Differs("[" + section + "] lists the explanation " + key);
      char value[2048];
      DWORD length = GetPrivateProfileStringA(section.c_str(), key.c_str(), "(missing)", value,
                                              sizeof(value), ini.c_str());
      std::string text(value, length);
      std::printf("[%s] %s=%s\n", section.c_str(), key.c_str(), text.c_str());
      auto found = keys.find(key);
      if (found == keys.end()) {
        Differs("[" + section + "] " + key + " is not documented");
        continue;
      }
      if (text != found->second) {
        Differs("[" + section + "] " + key + "=" + text + ", documented default " + found->second);
      }
      keys.erase(found);
    }
    for (const auto& [key, value] : keys) Differs("[" + section + "] " + key + " is missing");
  }
}

std::string Trimmed(const std::string& text) {
  std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Each explanation line asked for as a key.
void ReadExplanations(const std::string& ini) {
  std::string contents;
  if (!Platform::Default().ReadWholeFile(ini, &contents)) {
    Differs("cannot read " + ini);
    return;
  }
  std::string section;
  int with_value = 0;
  int without_value = 0;
  std::size_t start = 0;
  while (start < contents.size()) {
    std::size_t end = contents.find("\r\n", start);
    if (end == std::string::npos) end = contents.size();
    const std::string line = contents.substr(start, end - start);
    start = end + 2;
    if (line.starts_with("[")) section = line.substr(1, line.find(']') - 1);
    if (!line.starts_with(";")) continue;
    const std::size_t equals = line.find('=');
    const std::string key = Trimmed(line.substr(0, equals));
    const std::string value =
        equals == std::string::npos ? "\x01" : Trimmed(line.substr(equals + 1));
    char read[2048];
    DWORD length = GetPrivateProfileStringA(section.c_str(), key.c_str(), "\x01", read,
                                            sizeof(read), ini.c_str());
    if (std::string(read, length) != value) {
      Differs("[" + section + "] the explanation " + line + " reads as " +
              std::string(read, length));
    }
    ++(equals == std::string::npos ? without_value : with_value);
  }
  std::printf("explanation lines read as keys of their own: %d with \"=\" (their value), "
              "%d without (the default)\n",
              with_value, without_value);
  if (with_value + without_value == 0) {
    Differs("no explanation lines: is this the package's orvel.ini?");
  }
}

void CheckPluginSettings(const std::string& folder, const std::string& empty_folder) {
  PluginInFolder with_file(folder);
  PluginInFolder without_file(empty_folder);
  const PluginSettings read = orvel::LoadPluginSettings(with_file);
  const PluginSettings defaults = orvel::LoadPluginSettings(without_file);
  auto compare = [](const char* what, const std::string& value, const std::string& expected) {
    std::printf("plug-in's %s: %s\n", what, value.c_str());
    if (value != expected)
      Differs(std::string("plug-in's ") + what + " " + value + ", default " + expected);
  };
  compare("store host", read.store_host, defaults.store_host);
  compare("image host", read.image_host, defaults.image_host);
  compare("CA file", read.download.ca_file, defaults.download.ca_file);
  compare("connect time-out", std::to_string(read.download.connect_timeout.count()),
          std::to_string(defaults.download.connect_timeout.count()));
  compare("time-out", std::to_string(read.download.timeout.count()),
          std::to_string(defaults.download.timeout.count()));
  compare("outcome log", read.log_file, defaults.log_file);
  compare("cache folder", read.cache.folder, defaults.cache.folder);
  compare("cache days", std::to_string(read.cache.max_age_days),
          std::to_string(defaults.cache.max_age_days));
  compare("cache megabytes", std::to_string(read.cache.max_megabytes),
          std::to_string(defaults.cache.max_megabytes));
  compare("offline", read.cache.offline ? "1" : "0", defaults.cache.offline ? "1" : "0");
  compare("progress window shown", read.show_window ? "1" : "0",
          defaults.show_window ? "1" : "0");
  compare("codes in flight", std::to_string(read.parallel), std::to_string(defaults.parallel));
  compare("give up after", std::to_string(read.give_up_after),
          std::to_string(kPackageGiveUpAfter));
  compare("give up after without the file", std::to_string(defaults.give_up_after), "0");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: ini_defaults_check.exe FOLDER_WITH_ORVEL_INI EMPTY_FOLDER\n");
    return 2;
  }
  const std::string folder = argv[1];
  CheckKeys(folder + "\\orvel.ini");
  ReadExplanations(folder + "\\orvel.ini");
  CheckPluginSettings(folder, argv[2]);
  std::printf("%s\n", failures == 0 ? "orvel.ini holds exactly the documented defaults"
                                    : "orvel.ini differs from the documented defaults");
  return failures == 0 ? 0 : 1;
}
