// The batch run on the in-memory platform: its steps, early exits, combined
// codes, settings defaults, stop and the behaviour on faults.
#include "plugin/batch_run.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "common/book_record.h"
#include "common/host_services.h"
#include "common/outcome_log_format.h"
#include "host/outcome_log_reader.h"
#include "platform/platform_fake.h"
#include "text/text_helpers.h"
#include "Wait/wait_window.h"
#include "tests/unit/fake_host.h"
#include "tests/unit/output_columns.h"

namespace orvel {
namespace {

constexpr const char* kWork = "/work/";
constexpr const char* kOutput = "/work/out.csv";
constexpr const char* kScratch = "/work/Temp.html";
// The search URL without its code; a code is appended to form each request.
const std::string kStore = "https://books.example/search?sitem=";

using orvel::testing_support::Columns;

class BatchRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The fake host is kept so that tests can set its answers and read the codes it was asked to
    // check.
    host_ = &testing_support::InstallFakeHost(platform_);
  }

  // A result page whose first result links to `item_url`, and a small item
  // page titled `title` there.
  void AddBook(const std::string& code, const std::string& title,
               const std::string& item_url = "") {
    // Without `item_url`, the item URL is built from the code.
    std::string url = item_url.empty() ? "https://books.example/item/" + code : item_url;
    // The marker div and its first link are what the run looks for on a result page.
    platform_.store[kStore + code].body =
        "<html>\n<div class=\"x\" l-id=search-c-item-text-01><a href=\"" + url +
        "\">" + title + "</a></div>\n</html>\n";
    // The h1 with itemprop "name" is the title heading; an item page without it gives no line.
    platform_.store[url].body =
        "<html>\n<h1 itemprop=\"name\">" + title + "</h1>\n<p>\n</p>\n</html>\n";
  }

  void Run(const char* codes, const char* work = kWork, const char* output = kOutput) {
    // The settings are loaded again on every run, so changes to orvel.ini or Setting.ini between
    // runs take effect.
    RunBatch(platform_, LoadPluginSettings(platform_), work, output, codes);
  }

  std::vector<std::vector<std::string>> OutputLines() {
    std::vector<std::vector<std::string>> lines;
    // at() throws when no output file was written, and each line is split into its columns.
    for (const Text& line : SplitLines(platform_.files.at(kOutput))) {
      lines.push_back(Columns(line));
    }
    return lines;
  }

  FakePlatform platform_;
  testing_support::FakeHost* host_ = nullptr;
};

TEST_F(BatchRunTest, EarlyExitsLeaveNoOutputFile) {
  struct Case {
    const char* name;
    const char* codes;
    const char* work;
    const char* output;
    std::string message;
  };
  const Case cases[] = {
      {"null code list", nullptr, kWork, kOutput, std::string("検索するISBNを取得できませんでした"_sj)},
      {"empty code list", "", kWork, kOutput, std::string("検索するISBNを取得できませんでした"_sj)},
      {"no work folder", "4088725093", nullptr, kOutput, std::string("作業フォルダが指定されていません"_sj)},
      {"empty work folder", "4088725093", "", kOutput, std::string("作業フォルダが指定されていません"_sj)},
  };
  for (const Case& c : cases) {
    // Seeding an old file shows that an early exit removes it rather than leaving it in place.
    platform_.files[kOutput] = "old";
    platform_.messages.clear();
    Run(c.codes, c.work, c.output);
    EXPECT_EQ(platform_.files.count(kOutput), 0u) << c.name;
    // Exactly one message is shown, and it names the cause of the exit.
    EXPECT_EQ(platform_.messages, std::vector<std::string>{c.message}) << c.name;
    EXPECT_TRUE(platform_.downloads.empty()) << c.name;
  }
}

TEST_F(BatchRunTest, NoOutputPathGetsAMessage) {
  Run("4088725093", kWork, nullptr);
  Run("4088725093", kWork, "");
  // A null path and an empty path give the same message, one per run.
  EXPECT_EQ(platform_.messages,
            std::vector<std::string>(2, std::string("出力ファイルが指定されていません"_sj)));
}

TEST_F(BatchRunTest, FailedBindingLeavesNoOutputFile) {
  // Removing one host symbol makes the binding fail before any code is looked up.
  platform_.host_symbols.erase("SelectExportFunc");
  platform_.files[kOutput] = "old";
  Run("4088725093");
  EXPECT_EQ(platform_.files.count(kOutput), 0u);
  EXPECT_EQ(platform_.error_messages.size(), 1u);
  // The host module is unloaded again, even though binding failed.
  EXPECT_EQ(platform_.loaded_modules, 0);
  EXPECT_TRUE(platform_.downloads.empty());
}

TEST_F(BatchRunTest, MissingHostModuleShowsItsPath) {
  platform_.host_module_exists = false;
  Run("4088725093");
  ASSERT_EQ(platform_.error_messages.size(), 2u);
  // The first error names the missing module by its path; the second, checked below, is the
  // general message about the functions.
  EXPECT_EQ(platform_.error_messages[0], "/host/korvane.exe" + std::string("がありません。"_sj));
  EXPECT_EQ(platform_.error_messages[1],
            "関数がありません。Quorbel、または、プラグインのバージョンが古い可能性があります。"_sj);
}

TEST_F(BatchRunTest, OneLinePerBookInCodeOrderAndReleasesEverything) {
  AddBook("9784088725093", "First");
  AddBook("4088725093", "Second");
  // Codes are separated by CR LF, and the blank line between them is an entry of its own.
  Run("9784088725093\r\n\r\n4088725093\r\n4088725094\r\n");
  // The empty entry goes to the host as an empty text; a rejected code is
  // never requested.
  EXPECT_EQ(host_->check_calls,
            (std::vector<std::string>{"9784088725093", "", "4088725093", "4088725094"}));
  // A book takes two requests, its search page and then its item page, in the order of the codes.
  EXPECT_EQ(platform_.downloads,
            (std::vector<std::string>{kStore + "9784088725093",
                                      "https://books.example/item/9784088725093",
                                      kStore + "4088725093",
                                      "https://books.example/item/4088725093"}));
  auto lines = OutputLines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0][0], "9784088725093");
  EXPECT_EQ(lines[0][1], "First");
  // Column 16 holds the item page's URL.
  EXPECT_EQ(lines[0][16], "https://books.example/item/9784088725093");
  EXPECT_EQ(lines[1][1], "Second");
  // The loaded module and every downloader are released by the end of the run.
  EXPECT_EQ(platform_.loaded_modules, 0);
  EXPECT_EQ(platform_.open_downloaders, 0);
  EXPECT_TRUE(platform_.messages.empty());
}

TEST_F(BatchRunTest, HostNormalisationIsSearchedButNotStored) {
  AddBook("9784088725093", "Title");
  Run("978-4-08-872509-3");
  EXPECT_EQ(platform_.downloads[0], kStore + "9784088725093");
  // The host's normalised form is searched for, but column 0 keeps the code as it was entered.
  EXPECT_EQ(OutputLines().at(0)[0], "978-4-08-872509-3");
}

TEST_F(BatchRunTest, HostAnsweringNullSkipsTheCode) {
  host_->check_answers_null = true;
  Run("4088725093");
  EXPECT_TRUE(platform_.downloads.empty());
  // A null answer means no request is made, though an empty output file is still written.
  EXPECT_EQ(platform_.files.at(kOutput), "");
}

TEST_F(BatchRunTest, SearchCodeIsPercentEncoded) {
  host_->check_answer = "12 &x=\x83\x7C";
  Run("4088725093");
  // A space becomes %20, "&" becomes %26 and "=" becomes %3D; the bytes 83 7C become %83%7C, so a
  // raw byte is never sent.
  EXPECT_EQ(platform_.downloads[0], kStore + "12%20%26x%3D%83%7C");
  // Unreserved characters are kept as they are, while "/" is encoded as %2F.
  EXPECT_EQ(SearchUrl("h:1", "aZ09-._~/"), "https://h:1/search?sitem=aZ09-._~%2F");
}

TEST_F(BatchRunTest, EighteenCharacterCodes) {
  struct Case {
    std::string price_block;
    std::string field_21;
  };
  // The last four characters are the price block. In these cases "0600" gives 600, "0060" gives
  // 060, "0000" leaves the field empty and "1200" is kept whole.
  const Case cases[] = {{"0600", "600"}, {"0060", "060"}, {"0000", ""}, {"1200", "1200"}};
  AddBook("4088725093", "Title");
  for (const Case& c : cases) {
    Run(("40887250930193" + c.price_block).c_str());
    // Only the first ten characters of an 18-character code go to the host.
    EXPECT_EQ(host_->check_calls.back(), "4088725093");
    auto line = OutputLines().at(0);
    EXPECT_EQ(line[0], "4088725093");
    EXPECT_EQ(line[10], "0193");
    EXPECT_EQ(line[21], c.field_21) << c.price_block;  // field 21 is column 22
  }
}

TEST_F(BatchRunTest, TwentySixCharacterCodes) {
  AddBook("9784088725093", "Title");
  // Characters 21 to 25 are the price digits; 26 is the bar code's check digit.
  Run("97840887250931920193006007");
  // Unlike an 18-character code, the whole 26-character code goes to the host.
  EXPECT_EQ(host_->check_calls.back(), "97840887250931920193006007");
  auto line = OutputLines().at(0);
  // Column 0 holds the 13-digit ISBN at the front of the code, and "00600" becomes 600 in column
  // 21.
  EXPECT_EQ(line[0], "9784088725093");
  EXPECT_EQ(line[10], "0193");
  EXPECT_EQ(line[21], "600");
}

TEST_F(BatchRunTest, TwentySixCharacterCodeWithoutItemPageGivesNoLine) {
  AddBook("9784088725093", "Title");
  platform_.store["https://books.example/item/9784088725093"].body = "<html>\n</html>\n";
  Run("97840887250931920193006007");
  // Without a title heading, the item page gives no line even though both downloads succeeded.
  EXPECT_EQ(platform_.files.at(kOutput), "");
}

TEST_F(BatchRunTest, SettingsDefaultsFillEmptyFields) {
  AddBook("4088725093", "Title");
  Run("4088725093");
  auto line = OutputLines().at(0);
  EXPECT_EQ(line[20], std::string("購入"_sj));  // field 20
  EXPECT_EQ(line[22], "0");                    // field 22
  EXPECT_EQ(line[24], "0");                    // field 24
  // The defaults come from the host's settings when Setting.ini is absent.
  EXPECT_EQ(line[46], std::string("既読"_sj));  // field 45

  // The keys are read from section "Entry" of the host's Setting.ini. TaxSet fills both tax
  // columns.
  platform_.files["/host/Setting.ini"] =
      "[Entry]\r\nPurachaseSet=" + std::string("予約"_sj) + "\r\nTaxSet=1\r\nReadSet=x\r\n";
  Run("4088725093");
  line = OutputLines().at(0);
  EXPECT_EQ(line[20], std::string("予約"_sj));
  EXPECT_EQ(line[22], "1");
  EXPECT_EQ(line[24], "1");
  EXPECT_EQ(line[46], "x");
}

TEST_F(BatchRunTest, ResultPageWithoutLink) {
  struct Case {
    const char* name;
    std::string page;
  };
  // In "marker without link", a link appears on a later marker line but is never followed: only
  // the first marker line decides.
  const Case cases[] = {
      {"no marker", "<html>\n<a href=\"https://books.example/item/1\">x</a>\n"},
      {"marker without link", "<div l-id=search-c-item-text-01>x</div>\n"
                              "<div l-id=search-c-item-text-01><a href=\"https://b/1\">\n"},
      {"not an http link", "<div l-id=search-c-item-text-01><a href=\"file:///etc/passwd\">\n"},
      {"relative link", "<div l-id=search-c-item-text-01><a href=\"/item/1\">\n"},
  };
  for (const Case& c : cases) {
    platform_.downloads.clear();
    platform_.store[kStore + "4088725093"].body = c.page;
    Run("4088725093");
    // Only the search page is requested, and a page without a usable link shows no message.
    EXPECT_EQ(platform_.downloads.size(), 1u) << c.name;
    EXPECT_EQ(platform_.files.at(kOutput), "") << c.name;
    EXPECT_TRUE(platform_.messages.empty()) << c.name;
  }
}

TEST_F(BatchRunTest, FirstMatchingResultLineWins) {
  AddBook("4088725093", "Title");
  platform_.store[kStore + "4088725093"].body =
      "<div l-id=search-c-item-text-01><a href=\"https://books.example/item/4088725093\">\n"
      "<div l-id=search-c-item-text-01><a href=\"https://books.example/item/other\">\n";
  Run("4088725093");
  // The second download is the first marker line's link.
  EXPECT_EQ(platform_.downloads.at(1), "https://books.example/item/4088725093");
}

TEST_F(BatchRunTest, FailedDownloadNeverReadsAnEarlierPage) {
  AddBook("9784088725093", "First");
  AddBook("4088725093", "Second");
  platform_.store[kStore + "4088725093"].fails = true;
  Run("9784088725093\r\n4088725093");
  // A failed search shows a message, and the earlier code's line is still written.
  EXPECT_EQ(platform_.messages, std::vector<std::string>{std::string("ダウンロード失敗"_sj)});
  EXPECT_EQ(OutputLines().size(), 1u);

  // A failed item page after a good search page: the search page is not
  // parsed as the item page.
  platform_.messages.clear();
  platform_.store[kStore + "4088725093"].fails = false;
  platform_.store["https://books.example/item/4088725093"].fails = true;
  // This gives the search page a title heading of its own, so an empty output shows that the
  // failed item page was not replaced by it.
  platform_.store[kStore + "4088725093"].body +=
      "<h1 itemprop=\"name\">Not a book</h1>\nx\nx\n";
  Run("4088725093");
  EXPECT_EQ(platform_.messages, std::vector<std::string>{std::string("ダウンロード失敗"_sj)});
  EXPECT_EQ(platform_.files.at(kOutput), "");
}

TEST_F(BatchRunTest, ABusyStoreIsAskedOnceMoreAndItsFailureShownOnce) {
  AddBook("9784088725093", "First");
  AddBook("4088725093", "Second");
  FakePlatform::StoreAnswer busy;
  busy.fails = true;
  busy.failure = DownloadFailure::kHttpStatus;
  busy.status = 503;
  // The first search for this code answers 503 once and is then served from the store; the second
  // code's search answers 503 every time.
  platform_.answers_in_turn[kStore + "9784088725093"] = {busy};
  platform_.store[kStore + "4088725093"] = busy;
  Run("9784088725093\r\n4088725093");
  // Each busy search is asked twice. The second code then gives up without an item request.
  EXPECT_EQ(platform_.downloads,
            (std::vector<std::string>{kStore + "9784088725093", kStore + "9784088725093",
                                      "https://books.example/item/9784088725093",
                                      kStore + "4088725093", kStore + "4088725093"}));
  // Only the second code failed, so one message is shown.
  EXPECT_EQ(platform_.messages, std::vector<std::string>{std::string("ダウンロード失敗"_sj)});
  EXPECT_EQ(OutputLines().size(), 1u);
  // Each second try waited its second.
  EXPECT_EQ(platform_.download_starts[1] - platform_.download_starts[0], std::chrono::seconds(1));
  EXPECT_EQ(platform_.download_starts[4] - platform_.download_starts[3], std::chrono::seconds(1));
}

TEST_F(BatchRunTest, ScratchFileStaysAfterTheRun) {
  AddBook("4088725093", "Title");
  Run("4088725093");
  // The scratch page file is left in the work folder after the run.
  EXPECT_EQ(platform_.files.count(kScratch), 1u);
}

TEST_F(BatchRunTest, StopEndsTheRunWithTheLinesCollected) {
  AddBook("9784088725093", "First");
  AddBook("4088725093", "Second");
  // Requested at the second code's per-code step.
  platform_.pending_stop = [this] {
    // This is true once the first code's two downloads are done and nothing is in flight, which is
    // at the second code's step.
    return platform_.downloading.empty() && platform_.downloads.size() == 2;
  };
  Run("9784088725093\r\n4088725093");
  EXPECT_EQ(OutputLines().size(), 1u);
  // The stop is still set after the run ends.
  EXPECT_TRUE(StopRequested());
  EXPECT_EQ(platform_.loaded_modules, 0);

  // The next run starts afresh.
  platform_.pending_stop = nullptr;
  Run("9784088725093\r\n4088725093");
  // The next run clears the stop and handles both codes.
  EXPECT_EQ(OutputLines().size(), 2u);
}

TEST_F(BatchRunTest, StopBeforeTheFirstCodeWritesAnEmptyFile) {
  platform_.pending_stop = [] { return true; };
  Run("4088725093");
  // A stop before the first code still writes an output file, and that file is empty.
  EXPECT_EQ(platform_.files.at(kOutput), "");
  EXPECT_TRUE(platform_.downloads.empty());
}

TEST_F(BatchRunTest, MissingWorkFolderEndsTheRunBeforeTheFirstCode) {
  platform_.missing_folders[kWork] = true;
  Run("4088725093");
  EXPECT_EQ(platform_.messages,
            std::vector<std::string>{std::string("作業フォルダがありません"_sj) + "\r\n" + kWork});
  EXPECT_TRUE(platform_.downloads.empty());
  EXPECT_EQ(platform_.files.count(kOutput), 0u);
}

TEST_F(BatchRunTest, UnwritableOutputIsReported) {
  const std::string message = std::string("処理中にエラーが発生しました"_sj) + "\r\n" + kOutput +
                              std::string(" に書き込めません"_sj);
  AddBook("4088725093", "Title");
  // Known at the start: nothing is looked up.
  platform_.unwritable_files[kOutput] = true;
  Run("4088725093");
  EXPECT_EQ(platform_.messages, std::vector<std::string>{message});
  // An output file that is unwritable at the start means no code is looked up.
  EXPECT_TRUE(platform_.downloads.empty());

  // Found only at the end (a full disk): the run still says so.
  platform_.messages.clear();
  platform_.unwritable_files.clear();
  // The file becomes unwritable during the first download, so the failure only shows when the
  // output is saved.
  platform_.on_download = [this](const std::string&) { platform_.unwritable_files[kOutput] = true; };
  Run("4088725093");
  EXPECT_EQ(platform_.messages, std::vector<std::string>{message});
  EXPECT_EQ(platform_.loaded_modules, 0);
  EXPECT_EQ(platform_.open_downloaders, 0);
}

TEST_F(BatchRunTest, UnexpectedErrorSavesTheLinesCollected) {
  AddBook("9784088725093", "First");
  AddBook("4088725093", "Second");
  platform_.on_download = [](const std::string& url) {
    // The second code's search URL contains "4088725093" without "978". The first code's URLs
    // contain both, so they pass.
    if (url.find("4088725093") != std::string::npos && url.find("978") == std::string::npos) {
      throw std::runtime_error("broken");
    }
  };
  Run("9784088725093\r\n4088725093\r\n");
  EXPECT_EQ(OutputLines().size(), 1u);
  EXPECT_EQ(platform_.messages,
            std::vector<std::string>{std::string("処理中にエラーが発生しました"_sj) + "\r\nbroken"});
  EXPECT_EQ(platform_.loaded_modules, 0);
}

// --- the progress window ----------------------------------------------------

// What the window showed each time messages were delivered: at each per-code
// step and while downloads waited.
struct WindowSeen {
  bool shown;
  std::string count;
  int position;
  bool operator==(const WindowSeen&) const = default;
};

class ProgressWindowTest : public BatchRunTest {
 protected:
  void SetUp() override {
    BatchRunTest::SetUp();
    for (const char* code : {"9784088725093", "4088725093", "9784000000017"}) {
      AddBook(code, "Title");
    }
    // Messages are delivered at each per-code step and while downloads wait
    // (or are about to be sent): the window as seen each time it changed.
    // Those delivered once the stop was requested (the window's close) are
    // left out.
    platform_.pending_stop = [this] {
      // The state is recorded only while the window exists, nothing is downloading and no stop has
      // been asked for.
      const TfrmWait* window = LatestWaitWindow();
      if (window != nullptr && platform_.downloading.empty() && !StopRequested()) {
        const WindowSeen now{window->IsShown(), window->CountText(), window->Position()};
        // A state is kept only when it differs from the last one recorded.
        if (seen_.empty() || !(seen_.back() == now)) seen_.push_back(now);
      }
      // Once the count text matches `stop_at_count_`, the stop is requested.
      return !stop_at_count_.empty() && !seen_.empty() && seen_.back().count == stop_at_count_;
    };
  }

  void ShowWindow(const char* value) {
    // Writes orvel.ini in the plug-in folder, replacing the whole file.
    platform_.files["/plugin/orvel.ini"] = std::string("[Window]\r\nShow=") + value + "\r\n";
  }

  std::vector<WindowSeen> seen_;
  std::string stop_at_count_;  // a stop request once the window counts this
};

TEST_F(ProgressWindowTest, ShownWindowCountsTheCodesAndIsHiddenAtTheEnd) {
  ShowWindow("1");
  Run("9784088725093\r\n4088725093\r\n9784000000017");
  // The position is a whole percentage: 1 × 100 / 3 gives 33 and 2 × 100 / 3 gives 66.
  EXPECT_EQ(seen_, (std::vector<WindowSeen>{{true, "1/3", 33}, {true, "2/3", 66},
                                            {true, "3/3", 100}}));
  EXPECT_FALSE(LatestWaitWindow()->IsShown());
  EXPECT_EQ(OutputLines().size(), 3u);
}

// Hidden for the whole run, its controls as made, unless the setting is
// exactly 1.
TEST_F(ProgressWindowTest, WindowStaysHiddenUnlessShowIsOne) {
  // nullptr stands for running without an orvel.ini at all.
  for (const char* value : std::initializer_list<const char*>{"0", "", "2", "yes", nullptr}) {
    seen_.clear();
    if (value != nullptr) {
      ShowWindow(value);
    } else {
      platform_.files.erase("/plugin/orvel.ini");
    }
    Run("9784088725093\r\n4088725093");
    // The single state recorded is the window as made: hidden, with "-/-" and position 0.
    EXPECT_EQ(seen_, (std::vector<WindowSeen>{{false, "-/-", 0}}))
        << (value != nullptr ? value : "no orvel.ini");
  }
}

TEST_F(ProgressWindowTest, StopHidesTheWindowAndKeepsTheLinesCollected) {
  ShowWindow("1");
  stop_at_count_ = "2/3";
  Run("9784088725093\r\n4088725093\r\n9784000000017");
  // The stop comes at the second code's step, so "3/3" is never shown and only the first code
  // gives a line.
  EXPECT_EQ(seen_, (std::vector<WindowSeen>{{true, "1/3", 33}, {true, "2/3", 66}}));
  EXPECT_FALSE(LatestWaitWindow()->IsShown());
  EXPECT_EQ(OutputLines().size(), 1u);
}

TEST_F(ProgressWindowTest, ErrorHidesTheWindow) {
  ShowWindow("1");
  platform_.on_download = [](const std::string& url) {
    if (url == kStore + "4088725093") throw std::runtime_error("broken");
  };
  Run("9784088725093\r\n4088725093");
  EXPECT_FALSE(LatestWaitWindow()->IsShown());
  EXPECT_EQ(platform_.messages,
            std::vector<std::string>{std::string("処理中にエラーが発生しました"_sj) + "\r\nbroken"});
  EXPECT_EQ(OutputLines().size(), 1u);
}

// --- the outcome log --------------------------------------------------------

constexpr const char* kLogPath = "/work/run.tsv";

// The outcome of each code of the log, in order.
std::vector<std::string> LoggedOutcomes(const std::string& log) {
  std::vector<std::string> outcomes;
  // The log is parsed with the host's reader, and one outcome cell is taken per code.
  for (const korvane::LoggedCode& code : korvane::ReadOutcomeLog(log).codes) {
    outcomes.emplace_back(code.Cell(outcome_log::kOutcome));
  }
  return outcomes;
}

// The cells of one column, code by code.
std::vector<std::string> LoggedCells(const std::string& log, std::string_view column) {
  std::vector<std::string> cells;
  for (const korvane::LoggedCode& code : korvane::ReadOutcomeLog(log).codes) {
    cells.emplace_back(code.Cell(column));
  }
  return cells;
}

// One code for every way a code can end, each with the outcome the log
// names; the output and the messages are the same with the log on and off.
TEST_F(BatchRunTest, OutcomeLogNamesWhyEachCodeGaveALineOrNone) {
  struct Row {
    const char* code;
    const char* outcome;
  };
  const Row rows[] = {
      {"9784088725093", "line written"},
      {"", "empty entry"},
      {"9784088725094", "the host's check gave nothing"},
      {"4088725093", "search download failed"},
      {"9784000000017", "no result line on the search page"},
      {"9784000000024", "result line without a link"},
      {"9784000000031", "link not followed (not http or https)"},
      {"9784000000048", "item download failed"},
      {"9784000000055", "not an item page (no title heading)"},
  };
  AddBook("9784088725093", "Title");
  // The search times out for this code.
  platform_.store[kStore + "4088725093"] = {.fails = true, .failure = DownloadFailure::kTimeOut};
  // This search page has no marker, so there is no result line.
  platform_.store[kStore + "9784000000017"].body = "<html>\n<p>no results</p>\n";
  platform_.store[kStore + "9784000000024"].body = "<div l-id=search-c-item-text-01>x\n";
  // The link is ftp, so it is not followed.
  platform_.store[kStore + "9784000000031"].body =
      "<div l-id=search-c-item-text-01><a href=\"ftp://books.example/1\">\n";
  AddBook("9784000000048", "Gone");
  // This item page answers 404.
  platform_.store["https://books.example/item/9784000000048"] = {
      .fails = true, .failure = DownloadFailure::kHttpStatus, .status = 404};
  AddBook("9784000000055", "Changed");
  platform_.store["https://books.example/item/9784000000055"].body = "<html>\n<p>\n</p>\n";
  std::string codes;
  std::vector<std::string> expected;
  for (const Row& row : rows) {
    // Every code, including the empty entry, is followed by CR LF.
    codes += std::string(row.code) + "\r\n";
    expected.push_back(row.outcome);
  }

  // The first run has no log, and its output, messages and requests are kept to compare against
  // the run with the log.
  Run(codes.c_str());
  const std::string output_without_log = platform_.files.at(kOutput);
  const std::vector<std::string> messages_without_log = platform_.messages;
  const std::vector<std::string> downloads_without_log = platform_.downloads;
  EXPECT_EQ(platform_.files.count(kLogPath), 0u);

  platform_.messages.clear();
  platform_.downloads.clear();
  // A relative log path is resolved against the work folder, which gives kLogPath.
  platform_.files["/plugin/orvel.ini"] = "[Log]\r\nFile=run.tsv\r\n";
  Run(codes.c_str());
  EXPECT_EQ(platform_.files.at(kOutput), output_without_log);
  EXPECT_EQ(platform_.messages, messages_without_log);
  EXPECT_EQ(platform_.downloads, downloads_without_log);
  // The logged outcomes follow the rows in order.
  EXPECT_EQ(LoggedOutcomes(platform_.files.at(kLogPath)), expected);
}

TEST_F(BatchRunTest, OutcomeLogAddsARunToAnExistingLog) {
  AddBook("9784088725093", "Title");
  // An absolute log path is used as it is.
  platform_.files["/plugin/orvel.ini"] = "[Log]\r\nFile=/logs/run.tsv\r\n";
  Run("9784088725093");
  Run("9784088725093\r\n9784088725094");
  const Text log = platform_.files.at("/logs/run.tsv");
  // One byte-order mark and one line of column names, then each run's header
  // line and its codes.
  const TextList lines = SplitLines(log);
  // Six lines: the column names, then each run's header followed by its one code and its two
  // codes.
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_TRUE(lines[0].starts_with("\xEF\xBB\xBFNo.\tEntry\tCode sent\tOutcome\t"));
  EXPECT_TRUE(lines[1].starts_with("# run ")) << lines[1];
  EXPECT_TRUE(lines[1].ends_with("\tOrvel 1.3.0\tstore books.example\t1 code")) << lines[1];
  EXPECT_TRUE(lines[3].ends_with("\t2 codes")) << lines[3];
  EXPECT_EQ(LoggedOutcomes(log),
            (std::vector<std::string>{"line written", "line written",
                                      "the host's check gave nothing"}));
  // Searching from position 1 shows that the byte-order mark appears only at the start, even after
  // the second run appended to the log.
  EXPECT_EQ(log.find("\xEF\xBB\xBF", 1), std::string::npos);
}

TEST_F(BatchRunTest, OutcomeLogAfterAStopAndAfterAnError) {
  AddBook("9784088725093", "First");
  AddBook("4088725093", "Second");
  platform_.files["/plugin/orvel.ini"] = "[Log]\r\nFile=run.tsv\r\n";
  // Requested at the second code's per-code step.
  platform_.pending_stop = [this] {
    return platform_.downloading.empty() && platform_.downloads.size() == 2;
  };
  Run("9784088725093\r\n4088725093\r\n9784088725093");
  // The second code never started, so it is logged as not reached, just like the third.
  EXPECT_EQ(LoggedOutcomes(platform_.files.at(kLogPath)),
            (std::vector<std::string>{"line written", "not reached: the run was stopped",
                                      "not reached: the run was stopped"}));

  platform_.pending_stop = nullptr;
  // The log is erased so that the error run's codes are read alone.
  platform_.files.erase(kLogPath);
  platform_.on_download = [](const std::string& url) {
    // Only the second code's search URL ends with "=4088725093".
    if (url.ends_with("=4088725093")) throw std::runtime_error("broken");
  };
  Run("9784088725093\r\n4088725093\r\n9784088725093");
  EXPECT_EQ(LoggedOutcomes(platform_.files.at(kLogPath)),
            (std::vector<std::string>{"line written", "run error",
                                      "not reached: the run ended with an error"}));
  // The log ends with a line giving the error's text.
  EXPECT_TRUE(platform_.files.at(kLogPath).ends_with("\r\n# run error: broken\r\n"));
}

TEST_F(BatchRunTest, AStopDuringADownloadEndsTheCodeWithoutAMessage) {
  AddBook("9784088725093", "First");
  AddBook("4088725093", "Second");
  platform_.files["/plugin/orvel.ini"] = "[Log]\r\nFile=run.tsv\r\n";
  // The request arrives while the second code's search waits for the store.
  platform_.pending_stop = [this] { return platform_.downloading == kStore + "4088725093"; };
  Run("9784088725093\r\n4088725093\r\n9784088725093");
  EXPECT_TRUE(platform_.messages.empty());
  EXPECT_EQ(OutputLines().size(), 1u);
  EXPECT_EQ(LoggedOutcomes(platform_.files.at(kLogPath)),
            (std::vector<std::string>{"line written", "stopped",
                                      "not reached: the run was stopped"}));
}

TEST_F(BatchRunTest, AnUnwritableLogChangesNothing) {
  AddBook("9784088725093", "Title");
  platform_.files["/plugin/orvel.ini"] = "[Log]\r\nFile=run.tsv\r\n";
  // The log cannot be written, but the run goes on as if there were no log.
  platform_.unwritable_files[kLogPath] = true;
  Run("9784088725093\r\n4088725093");
  EXPECT_EQ(OutputLines().size(), 1u);
  EXPECT_EQ(platform_.messages, std::vector<std::string>{std::string("ダウンロード失敗"_sj)});
  EXPECT_EQ(platform_.files.count(kLogPath), 0u);
}

// With "Unmatched" set the run writes the names its dictionaries lacked for
// the codes that gave a line, and the log names them; the output, the
// messages and the requests are those of a run without it. A second run
// rewrites the file.
TEST_F(BatchRunTest, UnmatchedNamesOnlyWhenAskedFor) {
  AddBook("9784088725093", "Title");
  AddBook("9784000000017", "Other");
  // This item page has no title heading, so the second code gives no line.
  platform_.store["https://books.example/item/9784000000017"].body = "<html>\n<p>\n</p>\n";
  const char* codes = "9784088725093\r\n9784000000017\r\n4088725093";
  platform_.files["/plugin/orvel.ini"] = "[Log]\r\nFile=run.tsv\r\n";
  Run(codes);
  const std::string output_without = platform_.files.at(kOutput);
  const std::vector<std::string> messages_without = platform_.messages;
  const std::vector<std::string> downloads_without = platform_.downloads;
  EXPECT_EQ(platform_.files.count("/work/names.txt"), 0u);
  // Without "Unmatched", the unmatched-keys cell stays empty for every code.
  EXPECT_EQ(LoggedCells(platform_.files.at(kLogPath), outcome_log::kUnmatchedKeys),
            (std::vector<std::string>{"", "", ""}));

  platform_.messages.clear();
  platform_.downloads.clear();
  platform_.files.erase(kLogPath);
  // The stale content must be replaced by this run's file.
  platform_.files["/work/names.txt"] = "the last run's";
  platform_.files["/plugin/orvel.ini"] = "[Log]\r\nFile=run.tsv\r\nUnmatched=names.txt\r\n";
  Run(codes);
  EXPECT_EQ(platform_.files.at(kOutput), output_without);
  EXPECT_EQ(platform_.messages, messages_without);
  EXPECT_EQ(platform_.downloads, downloads_without);
  // The second code gave no line: its publisher code 00 is no name to add.
  EXPECT_EQ(
      platform_.files.at("/work/names.txt"),
      std::string(
          "# Orvel: 辞書に無かった名前です。見出しの下の行を、見出しの名前の辞書の末尾に"
          "写してください。値は自由に直せます。\r\n"
          "# AuthDB.dat\r\n# PubDB.dat\r\n|08|\r\n# LabelsDB.dat\r\n"
          "# 書けなかった行（値かキーに縦線か改行があるか、ほかの行に隠れるもの）: 0\r\n"_sj));
  // Only the first code, the one that gave a line, names its key in the log.
  EXPECT_EQ(LoggedCells(platform_.files.at(kLogPath), outcome_log::kUnmatchedKeys),
            (std::vector<std::string>{"PubDB.dat |08|", "", ""}));
}

// The file is rewritten by each run: named like a dictionary, it would
// replace the person's lines, so it is not written at all.
TEST_F(BatchRunTest, UnmatchedNeverReplacesADictionary) {
  AddBook("9784088725093", "Title");
  // The author dictionary's content before the run, compared afterwards.
  const std::string authors = "|ﾐﾎﾝ|見本|||\r\n"_sj.data();
  // A dictionary's own name, the same name in other letter case, and one in a subfolder.
  for (const char* name : {"AuthDB.dat", "pubdb.DAT", "sub/LabelsDB.dat"}) {
    platform_.files["/work/AuthDB.dat"] = authors;
    platform_.files.erase("/work/pubdb.DAT");
    platform_.files.erase("/work/sub/LabelsDB.dat");
    // The setting is read from the environment here rather than from orvel.ini.
    platform_.environment["ORVEL_UNMATCHED"] = name;
    Run("9784088725093");
    // The dictionary is unchanged and no other dictionary file is created, yet the book's line is
    // still written.
    EXPECT_EQ(platform_.files.at("/work/AuthDB.dat"), authors) << name;
    EXPECT_EQ(platform_.files.count("/work/pubdb.DAT"), 0u) << name;
    EXPECT_EQ(platform_.files.count("/work/sub/LabelsDB.dat"), 0u) << name;
    EXPECT_EQ(OutputLines().size(), 1u) << name;
  }
}

}  // namespace
}  // namespace orvel
