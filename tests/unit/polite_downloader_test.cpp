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

using std::chrono::milliseconds;
using std::chrono::seconds;

// The one URL whose answers Download queues.
constexpr const char* kUrl = "https://books.example/search?sitem=1";
// The page file's path. Tests check it in the fake files to see whether a page was left behind.
constexpr const char* kPath = "/work/Temp.html";

using Answer = FakePlatform::StoreAnswer;

// A good answer. duration advances the fake clock as the download takes time.
Answer Page(milliseconds duration = milliseconds(0)) {
  return {.body = "page", .duration = duration};
}

// A failure of the given kind, with no HTTP status.
Answer Failed(DownloadFailure failure, milliseconds duration = milliseconds(0)) {
  return {.fails = true, .failure = failure, .duration = duration};
}

// An HTTP status failure, with the server's Retry-After in seconds when one is given.
Answer Status(int status, std::optional<seconds> retry_after = std::nullopt) {
  return {.fails = true,
          .failure = DownloadFailure::kHttpStatus,
          .status = status,
          .retry_after = retry_after};
}

class PoliteDownloaderTest : public ::testing::Test {
 protected:
  // A downloader of the run, whose pauses ask `stop_`.
  PoliteDownloader Open(DownloadPolicy policy = {}, seconds timeout = seconds(60)) {
    // A fresh gate holds the policy's interval. It is kept in the fixture so that a second
    // downloader can share it, as in SendersShareTheGate.
    gate_.emplace(platform_, policy.min_interval);
    // The inner downloader gets default settings and no waiting. Retries, the time-out, the gate
    // and the stop hook go to the PoliteDownloader around it.
    return PoliteDownloader(platform_.OpenDownloader(DownloadSettings(), DownloadWaiting()),
                            platform_, policy.retries, timeout, *gate_,
                            DownloadWaiting{.token = &token_, .deliver_messages = [this] {
                                              // Called while a pause waits. When stop_ is set and
                                              // says true, token_ is cancelled, which ends the
                                              // pause with kStopped. An unset stop_ never cancels.
                                              if (stop_ && stop_()) token_.Cancel();
                                            }});
  }

  // Answers `answers` in turn, then the page.
  DownloadResult Download(const std::vector<Answer>& answers, DownloadPolicy policy = {},
                          seconds timeout = seconds(60)) {
    // Each request for kUrl takes the next queued answer.
    platform_.answers_in_turn[kUrl].assign(answers.begin(), answers.end());
    // Once the queue is empty, the stored page is answered, so the try after the listed answers
    // succeeds.
    platform_.store[kUrl] = Page();
    PoliteDownloader downloader = Open(policy, timeout);
    return downloader.Download(kUrl, *platform_.OpenPageFile(kPath));
  }

  FakePlatform platform_;
  std::optional<PacingGate> gate_;
  CancelToken token_;
  std::function<bool()> stop_;
};

// With the default single retry, only time-outs, cut-short bodies, resets and statuses 429, 502,
// 503 and 504 get a second try, which then gets the page. Every other failure ends after one try
// and is returned as it came.
TEST_F(PoliteDownloaderTest, WhichFailuresAreTriedAgain) {
  struct Case {
    const char* name;
    Answer first;
    bool tried_again;
    DownloadFailure failure;  // of the first try
  };
  const Case cases[] = {
      {"time-out", Failed(DownloadFailure::kTimeOut), true, DownloadFailure::kTimeOut},
      {"body cut short", Failed(DownloadFailure::kBodyCutShort), true,
       DownloadFailure::kBodyCutShort},
      {"connection reset", Failed(DownloadFailure::kConnectionReset), true,
       DownloadFailure::kConnectionReset},
      {"429", Status(429), true, DownloadFailure::kHttpStatus},
      {"502", Status(502), true, DownloadFailure::kHttpStatus},
      {"503", Status(503), true, DownloadFailure::kHttpStatus},
      {"504", Status(504), true, DownloadFailure::kHttpStatus},
      {"404", Status(404), false, DownloadFailure::kHttpStatus},
      {"403", Status(403), false, DownloadFailure::kHttpStatus},
      {"500", Status(500), false, DownloadFailure::kHttpStatus},
      {"refused", Failed(DownloadFailure::kRefused), false, DownloadFailure::kRefused},
      {"unknown host", Failed(DownloadFailure::kNameNotResolved), false,
       DownloadFailure::kNameNotResolved},
      {"certificate", Failed(DownloadFailure::kTlsCertificate), false,
       DownloadFailure::kTlsCertificate},
      {"redirect refused", Failed(DownloadFailure::kRedirectRefused), false,
       DownloadFailure::kRedirectRefused},
      {"too large", Failed(DownloadFailure::kTooLarge), false, DownloadFailure::kTooLarge},
      {"broken compression", Failed(DownloadFailure::kBadEncoding), false,
       DownloadFailure::kBadEncoding},
      {"file not written", Failed(DownloadFailure::kOther), false, DownloadFailure::kOther},
      {"stopped", Failed(DownloadFailure::kStopped), false, DownloadFailure::kStopped},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh platform per case resets the request count, the queue and the clock.
    platform_ = FakePlatform();
    DownloadResult result = Download({c.first});
    // downloads records every request sent, so it counts the tries.
    EXPECT_EQ(platform_.downloads.size(), c.tried_again ? 2u : 1u);
    EXPECT_EQ(result.ok(), c.tried_again);
    EXPECT_EQ(result.attempts, c.tried_again ? 2 : 1);
    if (!c.tried_again) {
      EXPECT_EQ(result.failure, c.failure);
    }
  }
}

// A retry waits 1 s after the failed try, or Retry-After capped at 30 s, and at least until the
// interval has passed since the previous start. Each try's limit is the time-out minus the time
// since the first start. No retry is made whose start would reach the time-out.
TEST_F(PoliteDownloaderTest, TriesPausesAndTheTimeLeft) {
  struct Case {
    const char* name;
    std::vector<Answer> answers;  // before the page
    DownloadPolicy policy = {};
    seconds timeout = seconds(60);
    std::vector<milliseconds> starts;       // of each try, on the fake clock
    std::vector<milliseconds> time_limits;  // each try's
    // kNone when the last try got the page.
    DownloadFailure failure;                // of the last try
  };
  using ms = milliseconds;
  // Retry-After 0 also replaces the 1 s pause. At most 3 retries are made, so 9 asked for gives 4
  // tries. In "Retry-After past the time-out", the retry would start at 20000 ms, the time-out
  // itself, so none is made.
  const Case cases[] = {
      {.name = "503 then the page",
       .answers = {Status(503)},
       .starts = {ms(0), ms(1000)},
       .time_limits = {ms(60000), ms(59000)},
       .failure = DownloadFailure::kNone},
      {.name = "503 twice",
       .answers = {Status(503), Status(503)},
       .starts = {ms(0), ms(1000)},
       .time_limits = {ms(60000), ms(59000)},
       .failure = DownloadFailure::kHttpStatus},
      {.name = "no retries",
       .answers = {Status(503)},
       .policy = {.retries = 0},
       .starts = {ms(0)},
       .time_limits = {ms(60000)},
       .failure = DownloadFailure::kHttpStatus},
      {.name = "three retries, all used",
       .answers = {Status(503), Status(503), Status(503), Status(503)},
       .policy = {.retries = 3},
       .starts = {ms(0), ms(1000), ms(2000), ms(3000)},
       .time_limits = {ms(60000), ms(59000), ms(58000), ms(57000)},
       .failure = DownloadFailure::kHttpStatus},
      {.name = "more than three retries asked for",
       .answers = {Status(503), Status(503), Status(503), Status(503), Status(503)},
       .policy = {.retries = 9},
       .starts = {ms(0), ms(1000), ms(2000), ms(3000)},
       .time_limits = {ms(60000), ms(59000), ms(58000), ms(57000)},
       .failure = DownloadFailure::kHttpStatus},
      {.name = "Retry-After 5",
       .answers = {Status(429, seconds(5))},
       .starts = {ms(0), ms(5000)},
       .time_limits = {ms(60000), ms(55000)},
       .failure = DownloadFailure::kNone},
      {.name = "Retry-After 0",
       .answers = {Status(503, seconds(0))},
       .starts = {ms(0), ms(0)},
       .time_limits = {ms(60000), ms(60000)},
       .failure = DownloadFailure::kNone},
      {.name = "Retry-After 120 waits 30 s",
       .answers = {Status(503, seconds(120))},
       .starts = {ms(0), ms(30000)},
       .time_limits = {ms(60000), ms(30000)},
       .failure = DownloadFailure::kNone},
      {.name = "Retry-After past the time-out: no retry",
       .answers = {Status(503, seconds(20))},
       .timeout = seconds(20),
       .starts = {ms(0)},
       .time_limits = {ms(20000)},
       .failure = DownloadFailure::kHttpStatus},
      // The first try took 10 s: the second has the 49 s left after the pause.
      {.name = "reset after 10 s",
       .answers = {Failed(DownloadFailure::kConnectionReset, ms(10000))},
       .starts = {ms(0), ms(11000)},
       .time_limits = {ms(60000), ms(49000)},
       .failure = DownloadFailure::kNone},
      // A time-out of the whole request leaves nothing for a second try.
      {.name = "the whole time-out used",
       .answers = {Failed(DownloadFailure::kTimeOut, ms(60000))},
       .starts = {ms(0)},
       .time_limits = {ms(60000)},
       .failure = DownloadFailure::kTimeOut},
      {.name = "a connect time-out leaves time",
       .answers = {Failed(DownloadFailure::kTimeOut, ms(15000))},
       .starts = {ms(0), ms(16000)},
       .time_limits = {ms(60000), ms(44000)},
       .failure = DownloadFailure::kNone},
      {.name = "pause shorter than the interval",
       .answers = {Status(503)},
       .policy = {.retries = 1, .min_interval = ms(2500)},
       .starts = {ms(0), ms(2500)},
       .time_limits = {ms(60000), ms(57500)},
       .failure = DownloadFailure::kNone},
      // The interval would start the second try after the time-out.
      {.name = "interval past the time-out: no retry",
       .answers = {Status(503)},
       .policy = {.retries = 1, .min_interval = ms(30000)},
       .timeout = seconds(20),
       .starts = {ms(0)},
       .time_limits = {ms(20000)},
       .failure = DownloadFailure::kHttpStatus},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The clock starts again at zero, so starts and time limits can be compared as written.
    platform_ = FakePlatform();
    DownloadResult result = Download(c.answers, c.policy, c.timeout);
    // download_starts holds the fake clock at each request, and time_limits holds each request's
    // limit.
    EXPECT_EQ(platform_.download_starts, c.starts);
    EXPECT_EQ(platform_.time_limits, c.time_limits);
    EXPECT_EQ(result.failure, c.failure);
    EXPECT_EQ(result.attempts, static_cast<int>(c.starts.size()));
    // The page file remains only after a success: failed tries leave no file behind.
    EXPECT_EQ(platform_.files.count(kPath), result.ok() ? 1u : 0u);
  }
}

// The interval is counted from the previous request's start, while a retry's pause is counted from
// the failed try's end.
TEST_F(PoliteDownloaderTest, RequestsKeepTheirDistance) {
  platform_.store["a"] = Page(milliseconds(100));  // quicker than the interval
  platform_.store["b"] = Page(milliseconds(500));  // slower
  platform_.store["c"] = Page();
  // c fails once with a 503, then gets its page on the retry.
  platform_.answers_in_turn["c"] = {Status(503)};
  PoliteDownloader downloader = Open({.retries = 1, .min_interval = milliseconds(300)});
  for (const char* url : {"a", "b", "c", "a"}) {
    EXPECT_TRUE(downloader.Download(url, *platform_.OpenPageFile(kPath)).ok());
  }
  // a at 0; b 300 after it; c when b is done (800); c again after the 1 s
  // pause; a 300 after that.
  EXPECT_EQ(platform_.download_starts,
            (std::vector<milliseconds>{milliseconds(0), milliseconds(300), milliseconds(800),
                                       milliseconds(1800), milliseconds(2100)}));
}

// Two senders of one run share its gate: the interval holds between them.
TEST_F(PoliteDownloaderTest, SendersShareTheGate) {
  platform_.store["a"] = Page(milliseconds(50));
  // Open builds gate_, which the second downloader below shares.
  PoliteDownloader first = Open({.retries = 0, .min_interval = milliseconds(200)});
  // A separate downloader with no stop hook, built on the same gate.
  PoliteDownloader second(platform_.OpenDownloader(DownloadSettings(), DownloadWaiting()),
                          platform_, 0, seconds(60), *gate_, DownloadWaiting());
  for (PoliteDownloader* sender : {&first, &second, &first}) {
    EXPECT_TRUE(sender->Download("a", *platform_.OpenPageFile(kPath)).ok());
  }
  // Each start is 200 ms after the previous one, whichever sender made it, even though a download
  // takes only 50 ms.
  EXPECT_EQ(platform_.download_starts,
            (std::vector<milliseconds>{milliseconds(0), milliseconds(200), milliseconds(400)}));
}

// With the default policy, the interval is zero, and Page() takes no time.
TEST_F(PoliteDownloaderTest, NoIntervalNoWait) {
  platform_.store["a"] = Page();
  PoliteDownloader downloader = Open();
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(downloader.Download("a", *platform_.OpenPageFile(kPath)).ok());
  }
  EXPECT_EQ(platform_.download_starts, std::vector<milliseconds>(3, milliseconds(0)));
  // Not even a zero-length sleep is recorded.
  EXPECT_TRUE(platform_.sleeps.empty());
}

TEST_F(PoliteDownloaderTest, AStopEndsAPause) {
  // Asked every tenth of a second while the pause waits; the third time it
  // says stop.
  int asked = 0;
  // Counts the asks, so the third ask cancels the token.
  stop_ = [&] { return ++asked == 3; };
  // The 10 s Retry-After pause is where the stop arrives.
  DownloadResult result = Download({Status(503, seconds(10))});
  EXPECT_EQ(result.failure, DownloadFailure::kStopped);
  // The stop ends the run before a second try is sent.
  EXPECT_EQ(result.attempts, 1);
  EXPECT_EQ(platform_.downloads.size(), 1u);
  // The asks come at 0, 100 and 200 ms, and the third ends the pause before another sleep, so the
  // clock stays at 200 ms.
  EXPECT_EQ(platform_.clock, milliseconds(200));
  EXPECT_EQ(platform_.files.count(kPath), 0u);
  // No sleep is longer than one poll, so a stop is noticed within kStopPoll.
  for (milliseconds sleep : platform_.sleeps) EXPECT_LE(sleep, PacingGate::kStopPoll);
}

}  // namespace
}  // namespace orvel
