// The store settings' time-outs: which texts count, and the longest one both
// download clients can take.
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
    unsetenv("ORVEL_CONNECT_TIMEOUT_S");
    unsetenv("ORVEL_TIMEOUT_S");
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

}  // namespace
}  // namespace orvel
