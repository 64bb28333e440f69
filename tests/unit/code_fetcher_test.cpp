// Several codes in flight, on the in-memory platform, whose workers run
// their tasks on the host's thread when it waits, in an order each test
// picks: whatever order the store's answers come in, the run gives what one
// code at a time gives.
#include "plugin/code_fetcher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "common/outcome_log_format.h"
#include "host/outcome_log_reader.h"
#include "platform/platform_fake.h"
#include "plugin/batch_run.h"
#include "tests/unit/fake_host.h"

namespace orvel {
namespace {

constexpr const char* kWork = "/work/";
constexpr const char* kOutput = "/work/out.csv";
constexpr const char* kLog = "/work/run.tsv";
const std::string kSearch = "https://books.example/search?sitem=";
const std::string kItem = "https://books.example/item/";

// What anyone can see of a run: the output, the messages, the log's cells
// but the download times, the checks and turns the host saw, and the
// requests (in any order).
struct Seen {
  std::string output;
  std::vector<std::string> messages;
  std::vector<std::vector<std::string>> log;
  std::vector<std::string> checks;
  std::vector<int> turns;
  std::vector<std::string> requests;

  bool operator==(const Seen&) const = default;
};

void PrintTo(const Seen& seen, std::ostream* out) {
  *out << "\noutput: " << ::testing::PrintToString(seen.output)
       << "\nmessages: " << ::testing::PrintToString(seen.messages)
       << "\nlog: " << ::testing::PrintToString(seen.log)
       << "\nchecks: " << ::testing::PrintToString(seen.checks)
       << "\nturns: " << ::testing::PrintToString(seen.turns)
       << "\nrequests: " << ::testing::PrintToString(seen.requests) << "\n";
}

// A code list with one code for every way a code can end.
constexpr const char* kCodes =
    "9784000000017\r\n"       // a book
    "\r\n"                    // empty entry
    "9784088725094\r\n"       // the host's check gives nothing
    "9784000000024\r\n"       // the search fails (refused)
    "9784000000031\r\n"       // no result line
    "9784000000048\r\n"       // the item page is gone (404)
    "4088725093\r\n"          // a book
    "408872509301930600\r\n"  // an 18-character code
    "9784000000055\r\n"       // not an item page
    "9784000000062\r\n"       // a book after a busy store (503, then the page)
    "9784000000079\r\n";      // a book

class CodeFetcherTest : public ::testing::Test {
 protected:
  void SetUp() override { Fill(platform_); }

  static void AddBook(FakePlatform& platform, const std::string& code, const std::string& title) {
    platform.store[kSearch + code].body = "<html>\n<div l-id=search-c-item-text-01><a href=\"" +
                                          kItem + code + "\">" + title + "</a></div>\n</html>\n";
    platform.store[kItem + code].body =
        "<html>\n<h1 itemprop=\"name\">" + title + "</h1>\n<p>\n</p>\n</html>\n";
  }

  static void Fill(FakePlatform& platform) {
    testing_support::InstallFakeHost(platform, /*turns=*/true);
    for (const char* code : {"9784000000017", "9784000000048", "4088725093", "9784000000055",
                             "9784000000062", "9784000000079"}) {
      AddBook(platform, code, std::string("Title ") + code);
    }
    platform.store[kSearch + "9784000000024"] = {.fails = true,
                                                 .failure = DownloadFailure::kRefused};
    platform.store[kSearch + "9784000000031"].body = "<html>\n<p>no results</p>\n";
    platform.store[kItem + "9784000000048"] = {
        .fails = true, .failure = DownloadFailure::kHttpStatus, .status = 404};
    platform.answers_in_turn[kSearch + "9784000000062"] = {
        {.fails = true, .failure = DownloadFailure::kHttpStatus, .status = 503}};
    platform.store[kItem + "9784000000055"].body = "<html>\n<p>changed</p>\n";
    // Pages take their time, so that the clock says which came when.
    for (auto& [url, answer] : platform.store) answer.duration = std::chrono::milliseconds(40);
    platform.files["/plugin/orvel.ini"] = "[Log]\r\nFile=run.tsv\r\n";
  }

  Seen Run(int parallel, const char* codes = kCodes) { return RunOn(platform_, parallel, codes); }

  static Seen RunOn(FakePlatform& platform_, int parallel, const char* codes = kCodes) {
    testing_support::TheFakeHost().check_calls.clear();
    testing_support::TheFakeHost().turns.clear();
    platform_.environment["ORVEL_PARALLEL"] = std::to_string(parallel);
    RunBatch(platform_, LoadPluginSettings(platform_), kWork, kOutput, codes);
    Seen seen;
    seen.output = platform_.files.count(kOutput) ? platform_.files.at(kOutput) : "(none)";
    seen.messages = platform_.messages;
    for (const korvane::LoggedCode& code : korvane::ReadOutcomeLog(platform_.files[kLog]).codes) {
      std::vector<std::string> cells;
      for (std::string_view name :
           {outcome_log::kNumber, outcome_log::kEntry, outcome_log::kCodeSent,
            outcome_log::kOutcome, outcome_log::kSearchUrl, outcome_log::kSearchStatus,
            outcome_log::kSearchBytes, outcome_log::kSearchFailure, outcome_log::kItemUrl,
            outcome_log::kItemStatus, outcome_log::kItemBytes, outcome_log::kItemFailure}) {
        cells.emplace_back(code.Cell(name));
      }
      seen.log.push_back(cells);
    }
    seen.checks = testing_support::TheFakeHost().check_calls;
    seen.turns = testing_support::TheFakeHost().turns;
    seen.requests = platform_.downloads;
    std::sort(seen.requests.begin(), seen.requests.end());
    EXPECT_EQ(platform_.live_workers, 0);
    EXPECT_EQ(platform_.open_downloaders, 0);
    EXPECT_LE(platform_.most_tasks_waiting, static_cast<std::size_t>(parallel));
    // Nothing of the pages fetched ahead stays in the work folder.
    for (const auto& [path, contents] : platform_.files) {
      EXPECT_EQ(path.find("orvel-ahead"), std::string::npos) << path;
    }
    return seen;
  }

  // The run with one code at a time, on a platform of its own.
  static Seen Serial(const char* codes = kCodes) {
    FakePlatform platform;
    Fill(platform);
    return RunOn(platform, 1, codes);
  }

  FakePlatform platform_;
};

TEST_F(CodeFetcherTest, TheSerialRunItself) {
  const Seen seen = Run(1);
  EXPECT_EQ(seen.messages, std::vector<std::string>(2, std::string("ダウンロード失敗"_sj)));
  EXPECT_EQ(seen.turns, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
  EXPECT_EQ(seen.log.size(), 11u);
  EXPECT_EQ(platform_.started_workers, 0);  // one at a time: no thread at all
}

// Which of the waiting tasks runs next, each time the host's thread waits.
struct Order {
  const char* name;
  std::function<std::size_t(std::size_t waiting)> pick;
};

TEST_F(CodeFetcherTest, AnyOrderOfAnswersGivesTheSerialRun) {
  const Seen serial = Serial();
  const Order orders[] = {
      {"first posted first", [](std::size_t) { return std::size_t{0}; }},
      {"last posted first", [](std::size_t waiting) { return waiting - 1; }},
      {"second first", [](std::size_t waiting) { return waiting > 1 ? std::size_t{1} : 0; }},
  };
  for (int parallel : {2, 3, 4}) {
    for (const Order& order : orders) {
      SCOPED_TRACE(std::string(order.name) + ", " + std::to_string(parallel) + " in flight");
      FakePlatform platform;
      Fill(platform);
      platform.pick_task = order.pick;
      EXPECT_EQ(RunOn(platform, parallel), serial);
      EXPECT_EQ(platform.started_workers, parallel);
    }
  }
}

// Every order is as good as another: random ones, many times.
TEST_F(CodeFetcherTest, RandomOrdersOfAnswersGiveTheSerialRun) {
  const Seen serial = Serial();
  for (unsigned seed = 1; seed <= 60; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    FakePlatform platform;
    Fill(platform);
    platform.pick_task = [&random](std::size_t waiting) {
      return std::uniform_int_distribution<std::size_t>(0, waiting - 1)(random);
    };
    ASSERT_EQ(RunOn(platform, 2 + static_cast<int>(seed % 3)), serial);
  }
}

// The host's check runs on the host's thread in list order, never after
// its code's turn; the codes ahead are checked at the turn of the code
// that is as many before.
TEST_F(CodeFetcherTest, ChecksComeInListOrderAheadOfTheirTurns) {
  const Seen seen = Run(3, "9784000000017\r\n9784000000062\r\n9784000000079\r\n4088725093");
  EXPECT_EQ(seen.checks, (std::vector<std::string>{"9784000000017", "9784000000062",
                                                   "9784000000079", "4088725093"}));
  EXPECT_EQ(seen.turns, (std::vector<int>{1, 2, 3, 4}));
  // Code 1's turn starts the downloads of codes 1 to 3; code 4's starts at
  // code 2's turn, once code 1's pages were taken.
  EXPECT_EQ(platform_.most_tasks_waiting, 3u);
}

// A stop while code 3's pages come: the lines of codes 1 and 2, code 3
// stopped, the rest not reached, and no message.
TEST_F(CodeFetcherTest, AStopWhileACodesPagesCome) {
  const char* codes = "9784000000017\r\n9784000000062\r\n9784000000079\r\n4088725093\r\n"
                      "9784000000055";
  bool store_has_code_3 = false;
  platform_.on_download = [&](const std::string& url) {
    if (url == kSearch + "9784000000079") store_has_code_3 = true;
  };
  platform_.pending_stop = [&] {
    return store_has_code_3 && testing_support::TheFakeHost().turns.size() >= 3;
  };
  platform_.pick_task = [](std::size_t waiting) { return waiting - 1; };
  const Seen seen = Run(4, codes);
  std::vector<std::string> outcomes;
  for (const std::vector<std::string>& cells : seen.log) outcomes.push_back(cells[3]);
  EXPECT_EQ(outcomes, (std::vector<std::string>{"line written", "line written", "stopped",
                                                "not reached: the run was stopped",
                                                "not reached: the run was stopped"}));
  EXPECT_TRUE(seen.messages.empty());
  EXPECT_EQ(std::count(seen.output.begin(), seen.output.end(), '\n'), 2);
}

// A page larger than the run's bound on pages in memory waits in a file of
// its own, which goes once the page is taken.
TEST_F(CodeFetcherTest, APageBeyondTheMemoryBoundIsTheSame) {
  const std::string big(CodeFetcher::kPagesInMemory + 1000, 'x');
  platform_.store[kItem + "9784000000062"].body =
      "<html>\n<h1 itemprop=\"name\">Big</h1>\n<p>\n</p>\n<!--" + big + "-->\n</html>\n";
  FakePlatform serial_platform;
  Fill(serial_platform);
  serial_platform.store[kItem + "9784000000062"] = platform_.store[kItem + "9784000000062"];
  const Seen serial = RunOn(serial_platform, 1, "9784000000017\r\n9784000000062\r\n9784000000079");
  EXPECT_EQ(Run(3, "9784000000017\r\n9784000000062\r\n9784000000079"), serial);
}

}  // namespace
}  // namespace orvel
