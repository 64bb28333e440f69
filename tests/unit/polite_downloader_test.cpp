// Second tries and pacing on the in-memory platform, whose clock moves only
// when a download takes time or the code sleeps: which failures are tried
// again, when, and with how much of the time-out left.
#include "plugin/polite_downloader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/platform_fake.h"

namespace orvel {
namespace {

constexpr const char* kUrl = "https://books.example/search?sitem=1";
constexpr const char* kPath = "/work/Temp.html";

using Answer = FakePlatform::StoreAnswer;

Answer Page(std::int64_t milliseconds = 0) {
  Answer answer;
  answer.body = "page";
  answer.milliseconds = milliseconds;
  return answer;
}

Answer Failed(DownloadFailure failure, int status = 0, std::int64_t milliseconds = 0,
              long retry_after = -1) {
  Answer answer;
  answer.fails = true;
  answer.failure = failure;
  answer.status = status;
  answer.milliseconds = milliseconds;
  answer.retry_after_seconds = retry_after;
  return answer;
}

Answer Status(int status, long retry_after = -1) {
  return Failed(DownloadFailure::kHttpStatus, status, 0, retry_after);
}

class PoliteDownloaderTest : public ::testing::Test {
 protected:
  // Answers `answers` in turn, then the page.
  DownloadResult Download(const std::vector<Answer>& answers, DownloadPolicy policy = {},
                          long timeout_seconds = 60) {
    platform_.answers_in_turn[kUrl].assign(answers.begin(), answers.end());
    platform_.store[kUrl] = Page();
    PoliteDownloader downloader(platform_.OpenDownloader(DownloadSettings()), platform_, policy,
                                timeout_seconds, stop_);
    return downloader.Download(kUrl, kPath);
  }

  FakePlatform platform_;
  std::function<bool()> stop_;
};

TEST_F(PoliteDownloaderTest, WhichFailuresAreTriedAgain) {
  struct Case {
    const char* name;
    Answer first;
    bool tried_again;
  };
  const Case cases[] = {
      {"time-out", Failed(DownloadFailure::kTimeOut), true},
      {"body cut short", Failed(DownloadFailure::kBodyCutShort, 200), true},
      {"connection reset", Failed(DownloadFailure::kConnectionReset), true},
      {"429", Status(429), true},
      {"502", Status(502), true},
      {"503", Status(503), true},
      {"504", Status(504), true},
      {"404", Status(404), false},
      {"403", Status(403), false},
      {"500", Status(500), false},
      {"refused", Failed(DownloadFailure::kRefused), false},
      {"unknown host", Failed(DownloadFailure::kNameNotResolved), false},
      {"certificate", Failed(DownloadFailure::kTlsCertificate), false},
      {"redirect refused", Failed(DownloadFailure::kRedirectRefused, 302), false},
      {"too large", Failed(DownloadFailure::kTooLarge, 200), false},
      {"broken compression", Failed(DownloadFailure::kBadEncoding, 200), false},
      {"file not written", Failed(DownloadFailure::kOther), false},
      {"stopped", Failed(DownloadFailure::kStopped), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform_ = FakePlatform();
    DownloadResult result = Download({c.first});
    EXPECT_EQ(platform_.downloads.size(), c.tried_again ? 2u : 1u);
    EXPECT_EQ(result.ok(), c.tried_again);
    EXPECT_EQ(result.attempts, c.tried_again ? 2 : 1);
    if (!c.tried_again) {
      EXPECT_EQ(result.failure, c.first.failure);
    }
  }
}

TEST_F(PoliteDownloaderTest, TriesPausesAndTheTimeLeft) {
  struct Case {
    const char* name;
    std::vector<Answer> answers;  // before the page
    DownloadPolicy policy;
    long timeout_seconds;
    std::vector<std::int64_t> starts;    // of each try, on the fake clock
    std::vector<long long> time_limits;  // each try's, in milliseconds
    DownloadFailure failure;             // of the last try
  };
  const Case cases[] = {
      {"503 then the page", {Status(503)}, {}, 60, {0, 1000}, {60000, 59000},
       DownloadFailure::kNone},
      {"503 twice", {Status(503), Status(503)}, {}, 60, {0, 1000}, {60000, 59000},
       DownloadFailure::kHttpStatus},
      {"no retries", {Status(503)}, {0, 0}, 60, {0}, {60000}, DownloadFailure::kHttpStatus},
      {"three retries, all used", {Status(503), Status(503), Status(503), Status(503)}, {3, 0},
       60, {0, 1000, 2000, 3000}, {60000, 59000, 58000, 57000}, DownloadFailure::kHttpStatus},
      {"more than three retries asked for",
       {Status(503), Status(503), Status(503), Status(503), Status(503)}, {9, 0}, 60,
       {0, 1000, 2000, 3000}, {60000, 59000, 58000, 57000}, DownloadFailure::kHttpStatus},
      {"Retry-After 5", {Status(429, 5)}, {}, 60, {0, 5000}, {60000, 55000},
       DownloadFailure::kNone},
      {"Retry-After 0", {Status(503, 0)}, {}, 60, {0, 0}, {60000, 60000}, DownloadFailure::kNone},
      {"Retry-After 120 waits 30 s", {Status(503, 120)}, {}, 60, {0, 30000}, {60000, 30000},
       DownloadFailure::kNone},
      {"Retry-After past the time-out: no retry", {Status(503, 20)}, {}, 20, {0}, {20000},
       DownloadFailure::kHttpStatus},
      // The first try took 10 s: the second has the 49 s left after the pause.
      {"reset after 10 s", {Failed(DownloadFailure::kConnectionReset, 0, 10000)}, {}, 60,
       {0, 11000}, {60000, 49000}, DownloadFailure::kNone},
      // A time-out of the whole request leaves nothing for a second try.
      {"the whole time-out used", {Failed(DownloadFailure::kTimeOut, 0, 60000)}, {}, 60, {0},
       {60000}, DownloadFailure::kTimeOut},
      {"a connect time-out leaves time", {Failed(DownloadFailure::kTimeOut, 0, 15000)}, {}, 60,
       {0, 16000}, {60000, 44000}, DownloadFailure::kNone},
      {"pause shorter than the interval", {Status(503)}, {1, 2500}, 60, {0, 2500},
       {60000, 57500}, DownloadFailure::kNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform_ = FakePlatform();
    DownloadResult result = Download(c.answers, c.policy, c.timeout_seconds);
    EXPECT_EQ(platform_.download_starts, c.starts);
    EXPECT_EQ(platform_.time_limits, c.time_limits);
    EXPECT_EQ(result.failure, c.failure);
    EXPECT_EQ(result.attempts, static_cast<int>(c.starts.size()));
    EXPECT_EQ(platform_.files.count(kPath), result.ok() ? 1u : 0u);
  }
}

TEST_F(PoliteDownloaderTest, RequestsKeepTheirDistance) {
  platform_.store["a"] = Page(100);  // quicker than the interval
  platform_.store["b"] = Page(500);  // slower
  platform_.store["c"] = Page();
  platform_.answers_in_turn["c"] = {Status(503)};
  PoliteDownloader downloader(platform_.OpenDownloader(DownloadSettings()), platform_, {1, 300},
                              60, nullptr);
  for (const char* url : {"a", "b", "c", "a"}) EXPECT_TRUE(downloader.Download(url, kPath).ok());
  // a at 0; b 300 after it; c when b is done (800); c again after the 1 s
  // pause; a 300 after that.
  EXPECT_EQ(platform_.download_starts, (std::vector<std::int64_t>{0, 300, 800, 1800, 2100}));
}

TEST_F(PoliteDownloaderTest, NoIntervalNoWait) {
  platform_.store["a"] = Page();
  PoliteDownloader downloader(platform_.OpenDownloader(DownloadSettings()), platform_, {}, 60,
                              nullptr);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(downloader.Download("a", kPath).ok());
  EXPECT_EQ(platform_.download_starts, (std::vector<std::int64_t>{0, 0, 0}));
  EXPECT_TRUE(platform_.sleeps.empty());
}

TEST_F(PoliteDownloaderTest, AStopEndsAPause) {
  // Asked every tenth of a second while the pause waits; the third time it
  // says stop.
  int asked = 0;
  stop_ = [&] { return ++asked == 3; };
  DownloadResult result = Download({Status(503, 10)});
  EXPECT_EQ(result.failure, DownloadFailure::kStopped);
  EXPECT_EQ(result.attempts, 1);
  EXPECT_EQ(platform_.downloads.size(), 1u);
  EXPECT_EQ(platform_.clock_milliseconds, 200);
  for (std::int64_t sleep : platform_.sleeps) EXPECT_LE(sleep, 100);
}

}  // namespace
}  // namespace orvel
