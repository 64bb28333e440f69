// What korvane.exe prints about a run: the summary from the outcome log, the
// progress line and the count of entries.
#include "host/run_summary.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "plugin/outcome_log.h"

namespace korvane {
namespace {

using orvel::CodeOutcome;
using orvel::DownloadFailure;
using orvel::DownloadRecord;
using orvel::Outcome;

// code_sent repeats the entry, and both downloads are absent unless passed, as for the empty
// entry.
CodeOutcome Code(const char* entry, Outcome outcome,
                 std::optional<DownloadRecord> search = std::nullopt,
                 std::optional<DownloadRecord> item = std::nullopt) {
  return {.entry = entry, .code_sent = entry, .outcome = outcome, .search = search, .item = item};
}

// The link is the same for every download, since only the failure and the status reach the
// summary.
DownloadRecord Fetched(DownloadFailure failure, int status) {
  return {.url = "u", .result = {.failure = failure, .status = status}};
}

// A log as the plug-in writes it: the column line, the run's header line and
// the codes' lines.
std::string LogOf(const std::vector<CodeOutcome>& codes) {
  // Writes the same leading bytes, column line and run header as a new log, but takes whole
  // CodeOutcome values so download failures reach the code lines.
  std::string log = "\xEF\xBB\xBF" + orvel::OutcomeLogColumnLine() + "\r\n" +
                    orvel::RunHeaderLine({.started_at = "2026-12-12 10:00:00",
                                          .version = "1.3.0",
                                          .store_host = "s",
                                          .codes = codes.size()}) +
                    "\r\n";
  for (std::size_t i = 0; i < codes.size(); ++i) {
    log += orvel::OutcomeLine(i + 1, codes[i]) + "\r\n";
  }
  return log;
}

// Counts the codes and lines written, then lists each code without a line by number, entry
// ("(empty)" for none) and outcome. Only B and E show a failure in brackets: the item's HTTP
// status for B and the search's "refused" for E. The stopped code has none.
TEST(RunSummaryTest, NamesEveryCodeWithoutALine) {
  const std::string log = LogOf({
      Code("A", Outcome::kLineWritten, Fetched(DownloadFailure::kNone, 200),
           Fetched(DownloadFailure::kNone, 200)),
      Code("B", Outcome::kItemDownloadFailed, Fetched(DownloadFailure::kNone, 200),
           Fetched(DownloadFailure::kHttpStatus, 404)),
      Code("", Outcome::kEmptyEntry),
      Code("D", Outcome::kStopped, Fetched(DownloadFailure::kStopped, 0)),
      Code("E", Outcome::kSearchDownloadFailed, Fetched(DownloadFailure::kRefused, 0)),
  });
  EXPECT_EQ(SummaryOfRun(log),
            "Summary: 5 codes, 1 line written; 4 codes without a line:\n"
            "  2  B  item download failed (HTTP status 404)\n"
            "  3  (empty)  empty entry\n"
            "  4  D  stopped\n"
            "  5  E  search download failed (refused)\n");
}

TEST(RunSummaryTest, EveryLineWrittenAndTheWarning) {
  // Warning and run-error lines after the code lines become their own sentences. "1 code" and "1
  // line" are singular, while the older log below shows "0 lines" plural.
  const std::string log =
      LogOf({Code("A", Outcome::kLineWritten)}) +
      "# warning: the store's pages no longer hold the markers the plug-in looks for: x\r\n"
      "# run error: /out/books.csv に書き込めません\r\n";
  EXPECT_EQ(SummaryOfRun(log),
            "Summary: 1 code, 1 line written.\n"
            "Warning: the store's pages no longer hold the markers the plug-in looks for: x\n"
            "The run ended with an error: /out/books.csv に書き込めません\n");
  EXPECT_EQ(SummaryOfRun(""), "");
}

// Only the run that starts at the offset counts; its cells are found by the
// names of the latest column line before them, wherever the columns stand.
TEST(RunSummaryTest, ReadsItsRunByTheLatestColumnNames) {
  // The older run's columns have no Added cell, so its outcome is the third cell while the newer
  // run's is the fourth.
  const std::string older =
      "\xEF\xBB\xBFNo.\tEntry\tOutcome\tItem failure\r\n"
      "# run 2026-12-11 10:00:00\tOrvel 1.2.0\tstore s\t1 code\r\n"
      "1\tOLD\titem download failed\ttime-out\r\n";
  const std::string newer =
      "# run 2026-12-12 10:00:00\tOrvel 1.3.0\tstore s\t2 codes\r\n"
      "1\tA\tnew cell\tline written\t\t\r\n"
      "2\tB\tnew cell\tsearch download failed\tHTTP status 503\t\r\n";
  const std::string log = older + "No.\tEntry\tAdded\tOutcome\tSearch failure\tItem failure\r\n" +
                          newer;
  // Only the run starting at this offset is summarized, read by the second column line. With no
  // offset, the older log is read from its start by its own columns.
  EXPECT_EQ(SummaryOfRun(log, log.size() - newer.size()),
            "Summary: 2 codes, 1 line written; 1 code without a line:\n"
            "  2  B  search download failed (HTTP status 503)\n");
  EXPECT_EQ(SummaryOfRun(older),
            "Summary: 1 code, 0 lines written; 1 code without a line:\n"
            "  1  OLD  item download failed (time-out)\n");
}

TEST(RunSummaryTest, ProgressLine) {
  // Elapsed time is shown as m:ss with the fraction dropped, so 0.2 gives 0:00 and 125 gives 2:05.
  // The first code has none done before it and gets no estimate.
  EXPECT_EQ(ProgressLine(1, 50, "9784000000017", 0.2), "[1/50] 9784000000017  0:00 elapsed");
  // The estimates fit elapsed time over the codes done before this one, times the codes left
  // counting this one. That gives 14 / 11 × 39 ≈ 49.6, shown as 0:50, and 125 / 2 × 1 = 62.5,
  // shown as 1:03.
  EXPECT_EQ(ProgressLine(12, 50, "9784000000017", 14.0),
            "[12/50] 9784000000017  0:14 elapsed, about 0:50 left");
  EXPECT_EQ(ProgressLine(3, 3, "x", 125.0), "[3/3] x  2:05 elapsed, about 1:03 left");
}

TEST(RunSummaryTest, CountsEntriesAsThePlugInSplitsThem) {
  // CR, LF and CRLF each end an entry. A final break adds none, but an empty line between breaks
  // counts, so "a\r\n\r\nb" is 3 and "a\n\n" is 2. The NUL inside "b\0c" splits nothing.
  const std::pair<std::string, int> cases[] = {
      {"", 0},          {"a", 1},        {"a\r\n", 1},     {"a\r\n\r\nb", 3},
      {"a\rb\nc", 3},   {"a\n\n", 2},    {std::string("a\nb\0c\n", 6), 2},
  };
  for (const auto& [list, count] : cases) EXPECT_EQ(CountEntries(list), count) << list;
}

}  // namespace
}  // namespace korvane
