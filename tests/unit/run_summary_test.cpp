// What korvane.exe prints about a run: the summary from the outcome log, the
// progress line and the count of entries.
#include "host/run_summary.h"

#include <gtest/gtest.h>

namespace korvane {
namespace {

constexpr char kColumns[] = "\xEF\xBB\xBFNo.\tEntry\tCode sent\tOutcome\tSearch URL\t...\r\n";

TEST(RunSummaryTest, NamesEveryCodeWithoutALine) {
  const std::string log = std::string(kColumns) +
                          "# run 2026-12-12 10:00:00\tOrvel 1.3.0\tstore s\t4 codes\r\n"
                          "1\tA\tA\tline written\tu\t200\t9\t1\t\tv\t200\t9\t1\t\r\n"
                          "2\tB\tB\titem download failed\tu\t200\t9\t1\t\tv\t404\t0\t1\tHTTP status 404\r\n"
                          "3\t\t\tempty entry\t\t\t\t\t\t\t\t\t\t\r\n"
                          "4\tD\tD\tstopped\tu\t\t0\t1\tstopped\t\t\t\t\t\r\n";
  EXPECT_EQ(SummaryOfRun(log),
            "Summary: 4 codes, 1 line written; 3 codes without a line:\n"
            "  2  B  item download failed (HTTP status 404)\n"
            "  3  (empty)  empty entry\n"
            "  4  D  stopped\n");
}

TEST(RunSummaryTest, EveryLineWrittenAndTheWarning) {
  const std::string log =
      "# run 2026-12-12 10:00:00\tOrvel 1.3.0\tstore s\t1 code\r\n"
      "1\tA\tA\tline written\tu\t200\t9\t1\t\tv\t200\t9\t1\t\r\n"
      "# warning: the store's pages no longer hold the markers the plug-in looks for: x\r\n"
      "# run error: /out/books.csv に書き込めません\r\n";
  EXPECT_EQ(SummaryOfRun(log),
            "Summary: 1 code, 1 line written.\n"
            "Warning: the store's pages no longer hold the markers the plug-in looks for: x\n"
            "The run ended with an error: /out/books.csv に書き込めません\n");
  EXPECT_EQ(SummaryOfRun(""), "");
}

TEST(RunSummaryTest, ProgressLine) {
  EXPECT_EQ(ProgressLine(1, 50, "9784000000017", 0.2), "[1/50] 9784000000017  0:00 elapsed");
  EXPECT_EQ(ProgressLine(12, 50, "9784000000017", 14.0),
            "[12/50] 9784000000017  0:14 elapsed, about 0:50 left");
  EXPECT_EQ(ProgressLine(3, 3, "x", 125.0), "[3/3] x  2:05 elapsed, about 1:03 left");
}

TEST(RunSummaryTest, CountsEntriesAsThePlugInSplitsThem) {
  const std::pair<std::string, int> cases[] = {
      {"", 0},          {"a", 1},        {"a\r\n", 1},     {"a\r\n\r\nb", 3},
      {"a\rb\nc", 3},   {"a\n\n", 2},    {std::string("a\nb\0c\n", 6), 2},
  };
  for (const auto& [list, count] : cases) EXPECT_EQ(CountEntries(list), count) << list;
}

}  // namespace
}  // namespace korvane
