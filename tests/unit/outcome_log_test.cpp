// The outcome log's lines and the warning that the store changed its pages,
// with the bytes visible.
#include "plugin/outcome_log.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "common/outcome_log_format.h"
#include "host/outcome_log_reader.h"
#include "platform/platform_fake.h"
#include "text/shift_jis_literal.h"

namespace orvel {
namespace {

// A line holds 17 cells: the number, entry, code sent and outcome, then URL, status, bytes,
// milliseconds and failure words for the search page and again for the item page, then the
// unmatched keys, where the pages came from and the cache age.
TEST(OutcomeLogTest, LineOfACode) {
  CodeOutcome outcome;
  outcome.entry = "978\t4"_sj;  // a tab in an entry cannot split the line
  outcome.code_sent = "9784";
  outcome.outcome = Outcome::kItemDownloadFailed;
  outcome.search = DownloadRecord{
      .url = "https://s/search?sitem=9784",
      .result = {.failure = DownloadFailure::kNone, .status = 200, .bytes = 809},
      .duration = std::chrono::milliseconds(12)};
  // The item page failed with status 404 and no body, so its bytes cell shows 0 and its failure
  // cell names the status.
  outcome.item = DownloadRecord{
      .url = "https://s/item/1",
      .result = {.failure = DownloadFailure::kHttpStatus, .status = 404},
      .duration = std::chrono::milliseconds(3)};
  EXPECT_EQ(OutcomeLine(7, outcome),
            "7\t978 4\t9784\titem download failed"
            "\thttps://s/search?sitem=9784\t200\t809\t12\t"
            "\thttps://s/item/1\t404\t0\t3\tHTTP status 404"
            "\t"     // no Unmatched setting: no keys
            "\t\t");  // no page cache: nothing said of it

  // With neither download made, all ten of their cells stay empty rather than showing zeros, so an
  // absent page cannot be taken for an empty one.
  CodeOutcome empty;
  empty.entry = "見本"_sj;  // Shift-JIS in, UTF-8 out
  empty.outcome = Outcome::kCheckGaveNothing;
  EXPECT_EQ(OutcomeLine(1, empty),
            "1\t\xE8\xA6\x8B\xE6\x9C\xAC\t\tthe host's check gave nothing\t\t\t\t\t\t\t\t\t\t\t\t\t");

  CodeOutcome unmatched;
  unmatched.outcome = Outcome::kLineWritten;
  // The keys go into one cell, each after its dictionary file's name and a space, joined by "; "
  // and converted to UTF-8.
  unmatched.unmatched_keys = {{DictionaryFile::kAuthor, Text("|ﾐﾎﾝ|"_sj)},
                              {DictionaryFile::kPublisher, "|909876|"},
                              {DictionaryFile::kLabel, Text("|見本出版|ﾌﾞﾝｺ|"_sj)}};
  EXPECT_EQ(OutcomeLine(2, unmatched),  // UTF-8
            "2\t\t\tline written\t\t\t\t\t\t\t\t\t\t\tAuthDB.dat |ﾐﾎﾝ|; PubDB.dat |909876|; "
            "LabelsDB.dat |見本出版|ﾌﾞﾝｺ|\t\t");
}

// With a page cache, where the pages came from and how old the entry is:
// days cut to one decimal, so that 29.99 days never shows as 30.0.
TEST(OutcomeLogTest, CacheCells) {
  struct Case {
    PagesFrom from;
    std::optional<std::chrono::seconds> age;
    std::string cells;
  };
  using std::chrono::seconds;
  // A day is 86400 s, so one tenth is 8640 s: 8639 s is still 0.0 and 8640 s is 0.1. 30 days less
  // a second is 29.99…, cut to 29.9. A negative age is shown as 0.0.
  const Case cases[] = {
      {.from = PagesFrom::kStore, .cells = "store\t"},
      {.from = PagesFrom::kCache, .age = seconds(0), .cells = "cache\t0.0"},
      {.from = PagesFrom::kCache, .age = seconds(8639), .cells = "cache\t0.0"},
      {.from = PagesFrom::kCache, .age = seconds(8640), .cells = "cache\t0.1"},
      {.from = PagesFrom::kCache, .age = seconds(30 * 86400 - 1), .cells = "cache\t29.9"},
      {.from = PagesFrom::kCache, .age = seconds(400 * 86400), .cells = "cache\t400.0"},
      // An entry from the future (a clock set back) is shown as new.
      {.from = PagesFrom::kCache, .age = seconds(-86400), .cells = "cache\t0.0"},
  };
  for (const Case& c : cases) {
    CodeOutcome outcome;
    outcome.outcome = Outcome::kLineWritten;
    outcome.pages_from = c.from;
    outcome.cache_age = c.age;
    const std::string line = OutcomeLine(1, outcome);
    EXPECT_TRUE(line.ends_with("\t" + c.cells)) << line;
  }
  // With pages_from left at its default, both cache cells stay empty, unlike the "store" row,
  // which names the store and leaves only the age empty.
  CodeOutcome offline;
  offline.outcome = Outcome::kNotInPageCache;
  EXPECT_EQ(OutcomeLine(2, offline), "2\t\t\tnot in the page cache\t\t\t\t\t\t\t\t\t\t\t\t\t");
}

TEST(OutcomeLogTest, FailureWords) {
  // Only kHttpStatus puts its status into the words; the 302 of a refused redirect is not shown.
  // Two attempts add "2 tries" after a comma, or stand alone when nothing failed.
  const std::pair<DownloadResult, const char*> cases[] = {
      {{.failure = DownloadFailure::kNone, .status = 200}, ""},
      {{.failure = DownloadFailure::kTimeOut}, "time-out"},
      {{.failure = DownloadFailure::kRefused}, "refused"},
      {{.failure = DownloadFailure::kNameNotResolved}, "name not resolved"},
      {{.failure = DownloadFailure::kTlsCertificate}, "TLS certificate"},
      {{.failure = DownloadFailure::kHttpStatus, .status = 503}, "HTTP status 503"},
      {{.failure = DownloadFailure::kRedirectRefused, .status = 302}, "redirect refused"},
      {{.failure = DownloadFailure::kBodyCutShort, .status = 200}, "body cut short"},
      {{.failure = DownloadFailure::kStopped}, "stopped"},
      {{.failure = DownloadFailure::kConnectionReset}, "connection reset"},
      {{.failure = DownloadFailure::kTooLarge, .status = 200}, "page too large"},
      {{.failure = DownloadFailure::kBadEncoding, .status = 200}, "broken compression"},
      {{.failure = DownloadFailure::kOther}, "other error"},
      // A second try is named, whatever came of it.
      {{.failure = DownloadFailure::kHttpStatus, .status = 503, .attempts = 2},
       "HTTP status 503, 2 tries"},
      {{.failure = DownloadFailure::kNone, .status = 200, .attempts = 2}, "2 tries"},
  };
  for (const auto& [result, words] : cases) EXPECT_EQ(DownloadFailureWords(result), words);
}

TEST(OutcomeLogTest, WarningWhenFivePagesOfAKindLackTheirMarker) {
  struct Case {
    PageTally tally;
    std::optional<std::string> marker;  // the marker the warning names
  };
  // Five pages of a kind with none holding its marker trigger the warning, and four do not. The
  // item marker is named when five item pages gave no parsed page, the search marker when five
  // result pages lacked theirs. One parsed page is enough to keep the warning away.
  const Case cases[] = {
      {{.result_pages = 5, .result_pages_with_marker = 5, .item_pages = 5},
       "<h1 itemprop=\"name\">"},
      // Too few item pages to tell.
      {{.result_pages = 9, .result_pages_with_marker = 9, .item_pages = 4}, std::nullopt},
      // One page was fine.
      {{.result_pages = 9, .result_pages_with_marker = 9, .item_pages = 9, .item_pages_parsed = 1},
       std::nullopt},
      {{.result_pages = 5}, "l-id=search-c-item-text-01"},
      {{.result_pages = 4}, std::nullopt},
      {{}, std::nullopt},
  };
  for (const Case& c : cases) {
    std::optional<std::string> warning = MarkerDriftWarning(c.tally);
    // Asserting first ensures the later reads of both optionals happen only when both hold a
    // value.
    ASSERT_EQ(warning.has_value(), c.marker.has_value()) << c.tally.item_pages;
    if (warning) {
      EXPECT_TRUE(warning->starts_with(
          "# warning: the store's pages no longer hold the markers the plug-in looks for: "));
      EXPECT_TRUE(warning->ends_with(*c.marker)) << *warning;
    }
  }
}

// What the writer puts under each name is what a reader finds by it.
TEST(OutcomeLogTest, ReadersFindEveryCellByItsName) {
  // The item page has no status given, so its status cell reads empty while its bytes are still
  // written.
  CodeOutcome outcome{
      .entry = "E",
      .code_sent = "S",
      .outcome = Outcome::kItemDownloadFailed,
      .search = DownloadRecord{.url = "su",
                               .result = {.failure = DownloadFailure::kNone, .status = 200,
                                          .bytes = 5},
                               .duration = std::chrono::milliseconds(6)},
      .item = DownloadRecord{.url = "iu",
                             .result = {.failure = DownloadFailure::kTimeOut, .bytes = 7},
                             .duration = std::chrono::milliseconds(8)},
  };
  // The column line comes first and each line ends in CR LF, as in a log file, so the reader can
  // learn each cell's place from the names in that line.
  const std::string log = OutcomeLogColumnLine() + "\r\n" + OutcomeLine(3, outcome) + "\r\n";
  const korvane::OutcomeLogText read = korvane::ReadOutcomeLog(log);
  // Asserting the count first guarantees codes[0] exists for the reads below.
  ASSERT_EQ(read.codes.size(), 1u);
  namespace log_format = outcome_log;
  const std::pair<std::string_view, std::string_view> cells[] = {
      {log_format::kNumber, "3"},
      {log_format::kEntry, "E"},
      {log_format::kCodeSent, "S"},
      {log_format::kOutcome, "item download failed"},
      {log_format::kSearchUrl, "su"},
      {log_format::kSearchStatus, "200"},
      {log_format::kSearchBytes, "5"},
      {log_format::kSearchMilliseconds, "6"},
      {log_format::kSearchFailure, ""},
      {log_format::kItemUrl, "iu"},
      {log_format::kItemStatus, ""},
      {log_format::kItemBytes, "7"},
      {log_format::kItemMilliseconds, "8"},
      {log_format::kItemFailure, "time-out"},
  };
  for (const auto& [name, cell] : cells) EXPECT_EQ(read.codes[0].Cell(name), cell) << name;
}

// A new file starts with the mark and the column line; a file whose latest
// column line is another version's gets this version's before the run.
TEST(OutcomeLogTest, ColumnLineOfEachRun) {
  const std::string columns = OutcomeLogColumnLine() + "\r\n";
  // An older log: the UTF-8 byte order mark, a column line with fewer names, a run line and one
  // code line.
  const std::string older = "\xEF\xBB\xBFNo.\tEntry\tOutcome\r\n# run x\r\n1\tA\tline written\r\n";
  struct Case {
    const char* name;
    std::optional<std::string> before;  // the file's text, if there is one
    std::string written;                // what the run's start adds
  };
  // Only a new file gets the byte order mark. An existing but empty file gets the column line
  // alone. A file whose last column line is an older one gets this version's again, even with this
  // version's columns earlier in the file.
  const Case cases[] = {
      {.name = "new file", .written = "\xEF\xBB\xBF" + columns},
      {.name = "this version's", .before = "\xEF\xBB\xBF" + columns, .written = ""},
      {.name = "an older version's", .before = older, .written = columns},
      {.name = "older after this version's",
       .before = "\xEF\xBB\xBF" + columns + older.substr(3),
       .written = columns},
      {.name = "no column line at all", .before = "", .written = columns},
  };
  for (const Case& c : cases) {
    FakePlatform platform;
    // Without a before value no file is made, which is what sets the "new file" row apart from the
    // empty one.
    if (c.before) platform.files["/work/run.tsv"] = *c.before;
    OutcomeLog log(platform, "run.tsv", "/work/");
    // BeginRun writes the column line, when one is needed, then the run line built from these
    // values; with one code, the line reads "1 code".
    log.BeginRun({.started_at = "2026-12-13 10:00:00", .version = "1.3.0", .store_host = "s",
                  .codes = 1});
    // The file's earlier text must come through whole, with the new lines only added at its end.
    EXPECT_EQ(platform.files.at("/work/run.tsv"),
              c.before.value_or("") + c.written +
                  "# run 2026-12-13 10:00:00\tOrvel 1.3.0\tstore s\t1 code\r\n")
        << c.name;
  }
}

}  // namespace
}  // namespace orvel
