// The store settings: which texts count for the time-outs and the other
// numbers, the longest time-out both download clients can take, and the user
// agent.
#include "plugin/store_settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/platform_fake.h"

namespace orvel {
namespace {

constexpr long kLongest = DownloadSettings::kLongestTimeoutSeconds;

class StoreSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"ORVEL_CONNECT_TIMEOUT_S", "ORVEL_TIMEOUT_S", "ORVEL_USER_AGENT",
                             "ORVEL_RETRIES", "ORVEL_MIN_INTERVAL_MS", "ORVEL_MAX_PAGE_MB"}) {
      unsetenv(name);
    }
  }
  void TearDown() override { SetUp(); }

  // The settings with orvel.ini next to the plug-in holding `store_section`.
  StoreSettings Load(const std::string& store_section) {
    platform_.files["/plugin/orvel.ini"] = "[Store]\r\n" + store_section;
    return LoadStoreSettings(platform_);
  }

  FakePlatform platform_;
};

TEST_F(StoreSettingsTest, TimeoutTexts) {
  struct Case {
    const char* text;
    long seconds;
  };
  const Case cases[] = {
      {"30", 30},
      {"1", 1},
      {"", 15},
      {"0", 15},
      {"-5", 15},
      {"1.5", 15},
      {"30s", 15},
      {"x", 15},
      {"2147483", kLongest},
      // Longer than both clients take: about 24 days, not an overflow.
      {"2147484", kLongest},
      {"3000000000", kLongest},            // beyond a 32-bit long
      {"99999999999999999999", kLongest},  // beyond 64 bits
      {"-99999999999999999999", 15},
  };
  for (const Case& c : cases) {
    StoreSettings settings = Load(std::string("ConnectTimeout=") + c.text + "\r\n");
    EXPECT_EQ(settings.download.connect_timeout_seconds, c.seconds) << c.text;
  }
}

TEST_F(StoreSettingsTest, EnvironmentComesFirstAndIsLimitedAlike) {
  setenv("ORVEL_TIMEOUT_S", "5000000", 1);
  StoreSettings settings = Load("Timeout=20\r\nConnectTimeout=7\r\n");
  EXPECT_EQ(settings.download.timeout_seconds, kLongest);
  EXPECT_EQ(settings.download.connect_timeout_seconds, 7);
}

TEST_F(StoreSettingsTest, Defaults) {
  StoreSettings settings = Load("");
  EXPECT_EQ(settings.download.user_agent, "Orvel/1.3.0");
  EXPECT_EQ(settings.download.max_body_bytes, 64u * 1024 * 1024);
  EXPECT_EQ(settings.policy.retries, 1);
  EXPECT_EQ(settings.policy.min_interval_milliseconds, 0);
}

TEST_F(StoreSettingsTest, NumbersOfTheNetworkKeys) {
  struct Case {
    const char* line;
    int retries;
    long long interval;
    unsigned long long page_megabytes;
  };
  const Case cases[] = {
      {"Retries=0", 0, 0, 64},
      {"Retries=3", 3, 0, 64},
      {"Retries=4", 3, 0, 64},  // beyond the range: its end
      {"Retries=99999999999999999999", 3, 0, 64},
      {"Retries=-1", 1, 0, 64},
      {"Retries=one", 1, 0, 64},
      {"MinInterval=300", 1, 300, 64},
      {"MinInterval=0", 1, 0, 64},
      {"MinInterval=-300", 1, 0, 64},
      {"MinInterval=0.5", 1, 0, 64},
      {"MaxPageMB=1", 1, 0, 1},
      {"MaxPageMB=0", 1, 0, 64},
      {"MaxPageMB=2048", 1, 0, 2048},
      {"MaxPageMB=5000", 1, 0, 2048},
      {"MaxPageMB=64MB", 1, 0, 64},
  };
  for (const Case& c : cases) {
    StoreSettings settings = Load(std::string(c.line) + "\r\n");
    EXPECT_EQ(settings.policy.retries, c.retries) << c.line;
    EXPECT_EQ(settings.policy.min_interval_milliseconds, c.interval) << c.line;
    EXPECT_EQ(settings.download.max_body_bytes, c.page_megabytes * 1024 * 1024) << c.line;
  }
}

TEST_F(StoreSettingsTest, UserAgent) {
  struct Case {
    const char* line;
    const char* agent;
  };
  const Case cases[] = {
      {"UserAgent=Mozilla/5.0 (compatible)", "Mozilla/5.0 (compatible)"},
      {"UserAgent=", "Orvel/1.3.0"},
      {"UserAgent=   ", "Orvel/1.3.0"},
      // A tab or a byte above ASCII has no place in a header.
      {"UserAgent=a\tb", "Orvel/1.3.0"},
      {"UserAgent=\x96\x7b", "Orvel/1.3.0"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Load(std::string(c.line) + "\r\n").download.user_agent, c.agent) << c.line;
  }
  // The environment first; a line break in it would start a header of its own.
  setenv("ORVEL_USER_AGENT", "Env/2", 1);
  EXPECT_EQ(Load("UserAgent=Ini/1\r\n").download.user_agent, "Env/2");
  setenv("ORVEL_USER_AGENT", "Env/2\r\nX-Other: 1", 1);
  EXPECT_EQ(Load("UserAgent=Ini/1\r\n").download.user_agent, "Orvel/1.3.0");
}

TEST_F(StoreSettingsTest, NetworkKeysFromTheEnvironment) {
  setenv("ORVEL_RETRIES", "0", 1);
  setenv("ORVEL_MIN_INTERVAL_MS", "250", 1);
  setenv("ORVEL_MAX_PAGE_MB", "2", 1);
  StoreSettings settings = Load("Retries=2\r\nMinInterval=10\r\nMaxPageMB=9\r\n");
  EXPECT_EQ(settings.policy.retries, 0);
  EXPECT_EQ(settings.policy.min_interval_milliseconds, 250);
  EXPECT_EQ(settings.download.max_body_bytes, 2u * 1024 * 1024);
}

}  // namespace
}  // namespace orvel
