// The plug-in's settings: which texts count for the time-outs and the other
// numbers, the longest time-out both download clients can take, the user
// agent, and the environment before orvel.ini, as the platform gives both.
#include "plugin/plugin_settings.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "platform/platform_fake.h"

namespace orvel {
namespace {

using std::chrono::seconds;

// Read from DownloadSettings rather than written out, so every case that expects the cap stays
// right whatever its value.
constexpr seconds kLongest = DownloadSettings::kLongestTimeout;

// Each test gets a fresh FakePlatform, whose fake files and environment are all that
// LoadPluginSettings sees.
class PluginSettingsTest : public ::testing::Test {
 protected:
  // The settings with orvel.ini next to the plug-in holding `store_section`.
  PluginSettings Load(const std::string& store_section) {
    // The section text goes after a "[Store]" header, so each caller ends its own key lines with
    // "\r\n". Each call overwrites the previous orvel.ini, while the environment set earlier in
    // the same test stays in place for later loads.
    platform_.files["/plugin/orvel.ini"] = "[Store]\r\n" + store_section;
    // Loads through the platform, so the fake file and the fake environment together decide every
    // field.
    return LoadPluginSettings(platform_);
  }

  FakePlatform platform_;
};

// ConnectTimeout is kept only as a positive whole number of seconds. Empty, zero, negative,
// fractional, suffixed and non-numeric texts give the default of 15 s, and any positive number at
// or above the cap gives the cap.
TEST_F(PluginSettingsTest, TimeoutTexts) {
  struct Case {
    const char* text;
    seconds timeout;
  };
  // The two 20-digit cases show that a text too long for 64 bits is still judged by its sign:
  // positive gives the cap, negative gives the default, and neither is rejected as unparsable.
  const Case cases[] = {
      {.text = "30", .timeout = seconds(30)},
      {.text = "1", .timeout = seconds(1)},
      {.text = "", .timeout = seconds(15)},
      {.text = "0", .timeout = seconds(15)},
      {.text = "-5", .timeout = seconds(15)},
      {.text = "1.5", .timeout = seconds(15)},
      {.text = "30s", .timeout = seconds(15)},
      {.text = "x", .timeout = seconds(15)},
      {.text = "2147483", .timeout = kLongest},
      // Longer than both clients take: about 24 days, not an overflow.
      {.text = "2147484", .timeout = kLongest},
      {.text = "3000000000", .timeout = kLongest},            // beyond a 32-bit long
      {.text = "99999999999999999999", .timeout = kLongest},  // beyond 64 bits
      {.text = "-99999999999999999999", .timeout = seconds(15)},
  };
  // Each case writes a fresh orvel.ini, and streaming the text labels a failing case.
  for (const Case& c : cases) {
    PluginSettings settings = Load(std::string("ConnectTimeout=") + c.text + "\r\n");
    // Only connect_timeout is checked here; the other download fields keep their defaults.
    EXPECT_EQ(settings.download.connect_timeout, c.timeout) << c.text;
  }
}

// A variable wins over its orvel.ini key, and its number is clamped to the same range.
TEST_F(PluginSettingsTest, EnvironmentComesFirstAndIsLimitedAlike) {
  // 5000000 s is above the cap, so the variable is clamped to kLongest and still overrides
  // Timeout=20.
  platform_.environment["ORVEL_TIMEOUT_S"] = "5000000";
  // No variable is set for ConnectTimeout, so its ini value of 7 is used: the environment
  // overrides key by key, not the whole file.
  PluginSettings settings = Load("Timeout=20\r\nConnectTimeout=7\r\n");
  EXPECT_EQ(settings.download.timeout, kLongest);
  EXPECT_EQ(settings.download.connect_timeout, seconds(7));
  // An empty variable counts as none.
  platform_.environment["ORVEL_TIMEOUT_S"] = "";
  // With the variable empty, Timeout=20 from orvel.ini applies.
  EXPECT_EQ(Load("Timeout=20\r\n").download.timeout, seconds(20));
}

// A missing orvel.ini is no error: every field takes its built-in value.
TEST_F(PluginSettingsTest, Defaults) {
  PluginSettings settings = LoadPluginSettings(platform_);  // no orvel.ini
  EXPECT_EQ(settings.store_host, "books.example");
  EXPECT_EQ(settings.image_host, "images.books.example");
  EXPECT_EQ(settings.download.user_agent, "Orvel/1.3.0");
  // 64 MiB, the same value that MaxPageMB gets when its text is refused.
  EXPECT_EQ(settings.download.max_body_bytes, 64u * 1024 * 1024);
  EXPECT_EQ(settings.download.timeout, seconds(60));
  // One retry: the downloader tests show that this default makes two tries at most.
  EXPECT_EQ(settings.policy.retries, 1);
  // Zero means no pause between requests, as NoIntervalNoWait shows.
  EXPECT_EQ(settings.policy.min_interval, std::chrono::milliseconds(0));
  EXPECT_EQ(settings.log_file, "");
  EXPECT_EQ(settings.unmatched_file, "");
  EXPECT_EQ(settings.explain_file, "");
  EXPECT_FALSE(settings.show_window);
  // One code in flight, the value that Parallel falls back to.
  EXPECT_EQ(settings.parallel, 1);
  EXPECT_EQ(settings.cache.folder, "");
  // 30 days and 500 MB are also what refused MaxAgeDays and MaxMB texts give in the Cache test.
  EXPECT_EQ(settings.cache.max_age_days, 30);
  EXPECT_EQ(settings.cache.max_megabytes, 500u);
  EXPECT_FALSE(settings.cache.offline);
  EXPECT_FALSE(settings.cache.refresh);
}

// Retries is kept from 0 to 3, MinInterval from 0 ms up, and MaxPageMB from 1 to 2048. A number
// above a range gives the range's end, and anything else gives the default.
TEST_F(PluginSettingsTest, NumbersOfTheNetworkKeys) {
  // The member defaults equal the settings' defaults, so each case names only the field its line
  // changes.
  struct Case {
    const char* line;
    int retries = 1;
    long long interval = 0;
    unsigned long long page_megabytes = 64;
  };
  // Zero is accepted for Retries and MinInterval but refused for MaxPageMB, which then falls back
  // to 64. A negative or fractional MinInterval gives 0.
  const Case cases[] = {
      {.line = "Retries=0", .retries = 0},
      {.line = "Retries=3", .retries = 3},
      {.line = "Retries=4", .retries = 3},  // beyond the range: its end
      {.line = "Retries=99999999999999999999", .retries = 3},
      {.line = "Retries=-1"},
      {.line = "Retries=one"},
      {.line = "MinInterval=300", .interval = 300},
      {.line = "MinInterval=0"},
      {.line = "MinInterval=-300"},
      {.line = "MinInterval=0.5"},
      {.line = "MaxPageMB=1", .page_megabytes = 1},
      {.line = "MaxPageMB=0"},
      {.line = "MaxPageMB=2048", .page_megabytes = 2048},
      {.line = "MaxPageMB=5000", .page_megabytes = 2048},
      {.line = "MaxPageMB=64MB"},
  };
  for (const Case& c : cases) {
    PluginSettings settings = Load(std::string(c.line) + "\r\n");
    EXPECT_EQ(settings.policy.retries, c.retries) << c.line;
    // Compared as a count of milliseconds, so interval holds milliseconds.
    EXPECT_EQ(settings.policy.min_interval.count(), c.interval) << c.line;
    // Megabytes become bytes: for example, 2048 gives 2048 × 1024 × 1024 = 2147483648, which fits
    // in an unsigned long long.
    EXPECT_EQ(settings.download.max_body_bytes, c.page_megabytes * 1024 * 1024) << c.line;
  }
}

// Parallel is kept from 1 to 4. Above 4 gives 4, and zero, a negative or a word gives 1.
TEST_F(PluginSettingsTest, CodesInFlight) {
  const std::pair<const char*, int> cases[] = {
      {"", 1}, {"Parallel=1", 1}, {"Parallel=4", 4},
      {"Parallel=9", 4},  // beyond the range: its end
      {"Parallel=0", 1},  {"Parallel=-2", 1}, {"Parallel=two", 1},
  };
  for (const auto& [line, parallel] : cases) {
    EXPECT_EQ(Load(std::string(line) + "\r\n").parallel, parallel) << line;
  }
  // The variable is set only after the ini cases, so it cannot affect them. It then outranks
  // Parallel=2.
  platform_.environment["ORVEL_PARALLEL"] = "3";
  EXPECT_EQ(Load("Parallel=2\r\n").parallel, 3);
}

// A UserAgent is used as written unless it is empty, blank, or holds a tab or a byte above ASCII;
// then the built-in agent is used.
TEST_F(PluginSettingsTest, UserAgent) {
  struct Case {
    const char* line;
    const char* agent;
  };
  // A value of spaces alone counts as empty.
  const Case cases[] = {
      {.line = "UserAgent=Mozilla/5.0 (compatible)", .agent = "Mozilla/5.0 (compatible)"},
      {.line = "UserAgent=", .agent = "Orvel/1.3.0"},
      {.line = "UserAgent=   ", .agent = "Orvel/1.3.0"},
      // A tab or a byte above ASCII has no place in a header.
      {.line = "UserAgent=a\tb", .agent = "Orvel/1.3.0"},
      {.line = "UserAgent=\x96\x7b", .agent = "Orvel/1.3.0"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Load(std::string(c.line) + "\r\n").download.user_agent, c.agent) << c.line;
  }
  // The environment first; a line break in it would start a header of its own.
  platform_.environment["ORVEL_USER_AGENT"] = "Env/2";
  EXPECT_EQ(Load("UserAgent=Ini/1\r\n").download.user_agent, "Env/2");
  platform_.environment["ORVEL_USER_AGENT"] = "Env/2\r\nX-Other: 1";
  // A refused variable does not fall back to the ini's Ini/1. It falls back to the built-in agent.
  EXPECT_EQ(Load("UserAgent=Ini/1\r\n").download.user_agent, "Orvel/1.3.0");
}

// Each network number from the environment wins over its key. ORVEL_RETRIES=0 is taken as zero
// retries, not as an unset variable.
TEST_F(PluginSettingsTest, NetworkKeysFromTheEnvironment) {
  platform_.environment = {
      {"ORVEL_RETRIES", "0"}, {"ORVEL_MIN_INTERVAL_MS", "250"}, {"ORVEL_MAX_PAGE_MB", "2"}};
  PluginSettings settings = Load("Retries=2\r\nMinInterval=10\r\nMaxPageMB=9\r\n");
  EXPECT_EQ(settings.policy.retries, 0);
  EXPECT_EQ(settings.policy.min_interval, std::chrono::milliseconds(250));
  // 2 MB from the environment is 2 × 1024 × 1024 = 2097152 bytes, and MaxPageMB=9 is ignored.
  EXPECT_EQ(settings.download.max_body_bytes, 2u * 1024 * 1024);
}

TEST_F(PluginSettingsTest, LogAndWindow) {
  struct Case {
    const char* ini;
    std::map<std::string, std::string> environment;
    const char* log_file;
    bool show_window;
  };
  // These files have sections other than [Store], so the loop writes orvel.ini itself instead of
  // using Load.
  const Case cases[] = {
      {.ini = "[Log]\r\nFile=run.tsv\r\n[Window]\r\nShow=1\r\n",
       .log_file = "run.tsv",
       .show_window = true},
      {.ini = "[Log]\r\nFile=run.tsv\r\n",
       .environment = {{"ORVEL_LOG", "/logs/env.tsv"}, {"ORVEL_SHOW_WINDOW", "1"}},
       .log_file = "/logs/env.tsv",
       .show_window = true},
      // Only "1" shows the window.
      {.ini = "[Window]\r\nShow=yes\r\n", .log_file = "", .show_window = false},
      {.ini = "[Window]\r\nShow=2\r\n", .log_file = "", .show_window = false},
  };
  for (const Case& c : cases) {
    platform_.files["/plugin/orvel.ini"] = c.ini;
    // The whole environment is replaced, so a case without one starts with none set.
    platform_.environment = c.environment;
    PluginSettings settings = LoadPluginSettings(platform_);
    EXPECT_EQ(settings.log_file, c.log_file) << c.ini;
    EXPECT_EQ(settings.show_window, c.show_window) << c.ini;
  }
}

// The Unmatched file comes from the environment or section Log; the
// explanation file, which korvane.exe sets, from the environment only.
TEST_F(PluginSettingsTest, UnmatchedAndExplainFiles) {
  // ini holds the whole orvel.ini, and environment holds all variables for the case.
  struct Case {
    const char* ini;
    std::map<std::string, std::string> environment;
    const char* unmatched_file;
    const char* explain_file;
  };
  // In the first case, an Explain key in section Log is ignored. In the second case, both
  // variables win.
  const Case cases[] = {
      {.ini = "[Log]\r\nUnmatched=names.txt\r\nExplain=x.txt\r\n",
       .unmatched_file = "names.txt",
       .explain_file = ""},
      {.ini = "[Log]\r\nUnmatched=names.txt\r\n",
       .environment = {{"ORVEL_UNMATCHED", "/tmp/u.txt"}, {"ORVEL_EXPLAIN", "/tmp/e.txt"}},
       .unmatched_file = "/tmp/u.txt",
       .explain_file = "/tmp/e.txt"},
  };
  for (const Case& c : cases) {
    platform_.files["/plugin/orvel.ini"] = c.ini;
    platform_.environment = c.environment;
    PluginSettings settings = LoadPluginSettings(platform_);
    EXPECT_EQ(settings.unmatched_file, c.unmatched_file) << c.ini;
    EXPECT_EQ(settings.explain_file, c.explain_file) << c.ini;
  }
}

// A bare name is joined to the work folder. A rooted path, a path starting with a double backslash
// and a path with a drive letter are kept as given.
TEST_F(PluginSettingsTest, PathInWorkFolder) {
  const std::pair<const char*, const char*> cases[] = {
      {"names.txt", "/work/names.txt"},
      {"/tmp/names.txt", "/tmp/names.txt"},
      {"\\\\server\\names.txt", "\\\\server\\names.txt"},
      {"C:\\names.txt", "C:\\names.txt"},
  };
  for (const auto& [configured, path] : cases) {
    // The work folder is passed with its trailing separator: "names.txt" becomes
    // "/work/names.txt".
    EXPECT_EQ(PathInWorkFolder(configured, "/work/"), path) << configured;
  }
}

TEST_F(PluginSettingsTest, Cache) {
  // The member defaults equal the cache defaults, so a case lists only what it expects to change.
  struct Case {
    const char* ini;
    std::map<std::string, std::string> environment;
    std::string folder = "";
    int max_age_days = 30;
    std::uint64_t max_megabytes = 500;
    bool offline = false;
    bool refresh = false;
  };
  // In the second case, ORVEL_OFFLINE=0 switches off Offline=1, and a maximum age of 0 days from
  // the environment is accepted. MaxAgeDays=-1 and MaxMB=0 in the fourth case are refused. The
  // caps are 36500 days and 1048576 MB.
  const Case cases[] = {
      {.ini = "[Cache]\r\nFolder=cache\r\nMaxAgeDays=7\r\nMaxMB=20\r\nOffline=1\r\n",
       .folder = "cache",
       .max_age_days = 7,
       .max_megabytes = 20,
       .offline = true},
      {.ini = "[Cache]\r\nFolder=cache\r\nOffline=1\r\n",
       .environment = {{"ORVEL_CACHE_DIR", "/tmp/c"},
                       {"ORVEL_OFFLINE", "0"},
                       {"ORVEL_CACHE_MAX_AGE_DAYS", "0"},
                       {"ORVEL_CACHE_MAX_MB", "1"},
                       {"ORVEL_CACHE_REFRESH", "1"}},
       .folder = "/tmp/c",
       .max_age_days = 0,
       .max_megabytes = 1,
       .refresh = true},
      // Out of range: the range's end; not a number: the default.
      {.ini = "[Cache]\r\nMaxAgeDays=99999\r\nMaxMB=99999999999\r\n",
       .max_age_days = 36500,
       .max_megabytes = 1024 * 1024},
      {.ini = "[Cache]\r\nMaxAgeDays=-1\r\nMaxMB=0\r\nOffline=yes\r\n"},
      {.ini = "[Cache]\r\nMaxAgeDays=30d\r\nMaxMB=1.5\r\n"},
      // A refresh is one run's wish: orvel.ini has no say.
      {.ini = "[Cache]\r\nRefresh=1\r\n"},
  };
  for (const Case& c : cases) {
    platform_.files["/plugin/orvel.ini"] = c.ini;
    platform_.environment = c.environment;
    // Only the cache part of the settings is checked.
    const PageCacheSettings cache = LoadPluginSettings(platform_).cache;
    EXPECT_EQ(cache.folder, c.folder) << c.ini;
    EXPECT_EQ(cache.max_age_days, c.max_age_days) << c.ini;
    EXPECT_EQ(cache.max_megabytes, c.max_megabytes) << c.ini;
    EXPECT_EQ(cache.offline, c.offline) << c.ini;
    EXPECT_EQ(cache.refresh, c.refresh) << c.ini;
  }
}

}  // namespace
}  // namespace orvel
