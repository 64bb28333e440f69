// Giving the store up: which failures never reached it, how codes in a row
// are counted, and a run on the in-memory platform with a dead store, one
// a code at a time and with four in flight.
#include "plugin/unreachable_store.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/outcome_log_format.h"
#include "host/outcome_log_reader.h"
#include "platform/platform_fake.h"
#include "plugin/batch_run.h"
#include "tests/unit/fake_host.h"

namespace orvel {
namespace {

// Each case pairs a download result with whether the store was never reached. Going by the table,
// failures before any connection count (refused, name not resolved, certificate, a time-out
// without `connected`). Failures after connecting, kStopped, kOther and success do not. Only the
// `connected` flag separates the two kTimeOut cases.
TEST(UnreachableStoreTest, WhichFailuresNeverReachedTheStore) {
  struct Case {
    DownloadResult result;
    bool never_reached;
  };
  const Case cases[] = {
      {{.failure = DownloadFailure::kRefused}, true},
      {{.failure = DownloadFailure::kNameNotResolved}, true},
      {{.failure = DownloadFailure::kTlsCertificate}, true},
      {{.failure = DownloadFailure::kTimeOut}, true},  // while connecting
      {{.failure = DownloadFailure::kTimeOut, .connected = true}, false},
      {{.failure = DownloadFailure::kHttpStatus, .status = 503, .connected = true}, false},
      {{.failure = DownloadFailure::kTooLarge, .status = 200, .connected = true}, false},
      {{.failure = DownloadFailure::kBodyCutShort, .status = 200, .connected = true}, false},
      {{.failure = DownloadFailure::kStopped}, false},
      {{.failure = DownloadFailure::kOther}, false},  // nothing was asked
      {{.failure = DownloadFailure::kNone, .status = 200, .connected = true}, false},
  };
  for (const Case& c : cases) {
    // The cases have no names, so the failing case is identified by its failure words and its
    // connected flag.
    EXPECT_EQ(NeverReachedTheStore(c.result), c.never_reached)
        << DownloadFailureWords(c.result) << ", connected " << c.result.connected;
  }
}

// Codes at their turns: R refused, A answered, N no request; the number of
// the code after which the store is given up (0: never).
TEST(UnreachableStoreTest, CodesInARow) {
  struct Case {
    const char* codes;
    // The threshold passed to UnreachableStore; 0 means the store is never given up.
    int give_up_after;
    // The 1-based number of the code on which CodeEnded first returns true, or 0 when it never
    // does.
    int given_up_after_code;
  };
  // Traces at 3: "RRARRR" counts two refusals, the answer at code 3 starts the count again, and
  // refusals at codes 4, 5 and 6 reach three at code 6. "RRNRNN" passes no record for N, which
  // neither counts nor resets, so refusals at codes 1, 2 and 4 reach three at code 4.
  const Case cases[] = {
      {.codes = "RRRRR", .give_up_after = 3, .given_up_after_code = 3},
      {.codes = "RARARARA", .give_up_after = 3, .given_up_after_code = 0},
      {.codes = "RRARRR", .give_up_after = 3, .given_up_after_code = 6},
      {.codes = "RRNRNN", .give_up_after = 3, .given_up_after_code = 4},  // N leaves the count
      {.codes = "RRRRR", .give_up_after = 0, .given_up_after_code = 0},
      {.codes = "R", .give_up_after = 1, .given_up_after_code = 1},
  };
  for (const Case& c : cases) {
    UnreachableStore store(c.give_up_after);
    int given_up = 0;
    const std::string codes = c.codes;
    // The loop stops at the first give-up, so `given_up` keeps the code on which it happened, not
    // a later one.
    for (std::size_t i = 0; i < codes.size() && given_up == 0; ++i) {
      // An empty optional stands for a code whose search was never asked; 'N', or any character
      // other than R or A, leaves it empty.
      std::optional<DownloadRecord> search;
      if (codes[i] == 'R')
        search = DownloadRecord{.result = {.failure = DownloadFailure::kRefused}};
      if (codes[i] == 'A') {
        search = DownloadRecord{
            .result = {.failure = DownloadFailure::kNone, .status = 200, .connected = true}};
      }
      // `i` counts from 0; adding 1 matches the table's numbering and keeps 0 free for "never".
      if (store.CodeEnded(search)) given_up = static_cast<int>(i) + 1;
    }
    EXPECT_EQ(given_up, c.given_up_after_code) << c.codes << " after " << c.give_up_after;
  }
}

// The fake store is keyed by these prefixes plus each code, so a search or item request only finds
// its answer if the plug-in asks for exactly these addresses.
const std::string kSearch = "https://books.example/search?sitem=";
const std::string kItem = "https://books.example/item/";
// Ten codes the host's check takes.
const std::vector<std::string> kCodes = {
    "9784000000017", "9784000000024", "9784000000031", "9784000000048", "9784000000055",
    "9784000000062", "9784000000079", "9784000000086", "9784000000093", "9784000000109"};

// `messages` are what the platform showed, `outcomes` the outcome cell of each logged code in log
// order, and `lines` the line count of out.csv.
struct GivenUp {
  std::vector<std::string> messages;
  std::vector<std::string> outcomes;
  std::string ended;  // the log's line saying why the run ended early
  std::size_t lines = 0;
};

// A run over the ten codes whose searches `answer` answers, with orvel.ini's
// Store section holding `store_section`.
GivenUp RunOver(const std::function<FakePlatform::StoreAnswer(std::size_t)>& answer,
                const std::string& store_section) {
  FakePlatform platform;
  testing_support::InstallFakeHost(platform);
  // The ini uses CRLF line ends, so `store_section` must end each of its own lines with "\r\n";
  // otherwise the [Log] header would not start a line.
  platform.files["/plugin/orvel.ini"] = "[Store]\r\n" + store_section + "[Log]\r\nFile=run.tsv\r\n";
  std::string list;
  for (std::size_t i = 0; i < kCodes.size(); ++i) {
    list += kCodes[i] + "\r\n";
    // `answer` is asked once per code index. A failing answer is stored as given, and no item page
    // is added for it.
    FakePlatform::StoreAnswer search = answer(i);
    if (!search.fails) {
      // A body is set only for an answer that does not fail. It holds a single search hit linking
      // to the code's item page, and that page gets a minimal title. So `answer` decides only
      // whether a search fails, and how.
      search.body = "<div l-id=search-c-item-text-01><a href=\"" + kItem + kCodes[i] + "\">\n";
      platform.store[kItem + kCodes[i]].body = "<h1 itemprop=\"name\">T</h1>\n<p>\n</p>\n";
    }
    platform.store[kSearch + kCodes[i]] = search;
  }
  RunBatch(platform, LoadPluginSettings(platform), "/work/", "/work/out.csv", list.c_str());
  GivenUp run;
  run.messages = platform.messages;
  // The ini's File=run.tsv and the work folder "/work/" put the run's log at this path.
  const korvane::OutcomeLogText log = korvane::ReadOutcomeLog(platform.files["/work/run.tsv"]);
  for (const korvane::LoggedCode& code : log.codes) {
    run.outcomes.emplace_back(code.Cell(outcome_log::kOutcome));
  }
  for (const korvane::LoggedLine& line : log.lines) {
    // When no run-ended line exists, `ended` stays empty, which StoresThatAreNeverGivenUp checks;
    // if there were several, the last would win.
    if (line.kind == korvane::LoggedLine::Kind::kRunEnded) run.ended = line.text;
  }
  // ADeadStoreAfterTwoBooks expects 2 here, matching the two codes logged as "line written".
  run.lines = SplitLines(platform.files["/work/out.csv"]).size();
  return run;
}

// A refusal before any connection, the kind of failure NeverReachedTheStore counts.
FakePlatform::StoreAnswer Refused() {
  return {.fails = true, .failure = DownloadFailure::kRefused};
}

// Codes 0 and 1 are answered; codes 2, 3 and 4 are refused, which is three in a row at
// GiveUpAfter=3. The run stops after the fifth code, so 5 of the 10 are not looked up. The
// expected results are three failure messages and the closing one.
TEST(UnreachableStoreTest, ADeadStoreAfterTwoBooks) {
  // The `_sj` literals are Shift-JIS bytes. The closing message joins its three lines with CRLF
  // and carries the failure word "refused" and the count 5.
  const std::string download_failed = std::string("ダウンロード失敗"_sj);
  const std::string closing = std::string("書店に接続できないため、検索を中止しました。"_sj) +
                              "\r\n" + std::string("原因: "_sj) + "refused\r\n" +
                              std::string("調べなかったコード: "_sj) + "5" + std::string(" 件"_sj);
  const auto dead_after_two = [](std::size_t i) {
    return i < 2 ? FakePlatform::StoreAnswer() : Refused();
  };
  // The same messages, outcomes, log line and output are expected with four searches in flight as
  // with one at a time.
  for (const char* in_flight : {"Parallel=1\r\n", "Parallel=4\r\n"}) {
    SCOPED_TRACE(in_flight);
    const GivenUp run = RunOver(dead_after_two, std::string("GiveUpAfter=3\r\n") + in_flight);
    EXPECT_EQ(run.messages, (std::vector<std::string>{download_failed, download_failed,
                                                      download_failed, closing}));
    // Two written lines, then three failed searches (codes 3 to 5), then five codes not reached,
    // for ten in all.
    std::vector<std::string> outcomes(2, "line written");
    outcomes.resize(5, "search download failed");
    outcomes.resize(10, "not reached: the store could not be reached");
    EXPECT_EQ(run.outcomes, outcomes);
    EXPECT_EQ(run.ended, "the store could not be reached (refused) for 3 codes in a row; "
                         "5 codes not looked up");
    EXPECT_EQ(run.lines, 2u);
  }
}

// Never given up: without the key, with 0, when every other code is
// refused (the count starts again), and for a store that answers 503.
TEST(UnreachableStoreTest, StoresThatAreNeverGivenUp) {
  // `messages` is the expected count of messages. It is one per refused or failed code, since no
  // closing message is shown.
  struct Case {
    const char* name;
    std::string store_section;
    std::function<FakePlatform::StoreAnswer(std::size_t)> answer;
    std::size_t messages;
  };
  // A 503 arrives after connecting, so it never counts toward giving up. Retries=0 makes each code
  // fail on its first answer.
  const auto busy = [](std::size_t) {
    return FakePlatform::StoreAnswer{
        .fails = true, .failure = DownloadFailure::kHttpStatus, .status = 503, .connected = true};
  };
  // With GiveUpAfter=2 and every other code refused, the count never passes 1, so the five refused
  // codes give five messages and nothing more.
  const Case cases[] = {
      {"no GiveUpAfter", "", [](std::size_t) { return Refused(); }, 10},
      {"GiveUpAfter=0", "GiveUpAfter=0\r\n", [](std::size_t) { return Refused(); }, 10},
      {"every other code refused", "GiveUpAfter=2\r\n",
       [](std::size_t i) { return i % 2 == 0 ? Refused() : FakePlatform::StoreAnswer(); }, 5},
      {"a busy store", "GiveUpAfter=3\r\nRetries=0\r\n", busy, 10},
      {"a busy store, four in flight", "GiveUpAfter=3\r\nRetries=0\r\nParallel=4\r\n", busy, 10},
  };
  for (const Case& c : cases) {
    const GivenUp run = RunOver(c.answer, c.store_section);
    EXPECT_EQ(run.messages.size(), c.messages) << c.name;
    EXPECT_EQ(run.ended, "") << c.name;
    // Every code is logged, so none was cut off as not reached.
    EXPECT_EQ(run.outcomes.size(), kCodes.size()) << c.name;
  }
}

}  // namespace
}  // namespace orvel
