// The outcome log's lines and the warning that the store changed its pages,
// with the bytes visible.
#include "plugin/outcome_log.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "text/shift_jis_literal.h"

namespace orvel {
namespace {

TEST(OutcomeLogTest, LineOfACode) {
  CodeOutcome outcome;
  outcome.entry = "978\t4"_sj;  // a tab in an entry cannot split the line
  outcome.code_sent = "9784";
  outcome.outcome = Outcome::kItemDownloadFailed;
  outcome.search = DownloadRecord{"https://s/search?sitem=9784",
                                  {DownloadFailure::kNone, 200, 809}, 12};
  outcome.item = DownloadRecord{"https://s/item/1", {DownloadFailure::kHttpStatus, 404, 0}, 3};
  EXPECT_EQ(OutcomeLine(7, outcome),
            "7\t978 4\t9784\titem download failed"
            "\thttps://s/search?sitem=9784\t200\t809\t12\t"
            "\thttps://s/item/1\t404\t0\t3\tHTTP status 404");

  CodeOutcome empty;
  empty.entry = "見本"_sj;  // Shift-JIS in, UTF-8 out
  empty.outcome = Outcome::kCheckGaveNothing;
  EXPECT_EQ(OutcomeLine(1, empty),
            "1\t\xE8\xA6\x8B\xE6\x9C\xAC\t\tthe host's check gave nothing\t\t\t\t\t\t\t\t\t\t");
}

TEST(OutcomeLogTest, FailureWords) {
  const std::pair<DownloadResult, const char*> cases[] = {
      {{DownloadFailure::kNone, 200, 1}, ""},
      {{DownloadFailure::kTimeOut, 0, 0}, "time-out"},
      {{DownloadFailure::kRefused, 0, 0}, "refused"},
      {{DownloadFailure::kNameNotResolved, 0, 0}, "name not resolved"},
      {{DownloadFailure::kTlsCertificate, 0, 0}, "TLS certificate"},
      {{DownloadFailure::kHttpStatus, 503, 0}, "HTTP status 503"},
      {{DownloadFailure::kRedirectRefused, 302, 0}, "redirect refused"},
      {{DownloadFailure::kBodyCutShort, 200, 10}, "body cut short"},
      {{DownloadFailure::kStopped, 0, 0}, "stopped"},
      {{DownloadFailure::kConnectionReset, 0, 0}, "connection reset"},
      {{DownloadFailure::kTooLarge, 200, 0}, "page too large"},
      {{DownloadFailure::kBadEncoding, 200, 0}, "broken compression"},
      // A second try is named, whatever came of it.
      {{DownloadFailure::kHttpStatus, 503, 0, 1, 2}, "HTTP status 503, 2 tries"},
      {{DownloadFailure::kNone, 200, 9, -1, 2}, "2 tries"},
  };
  for (const auto& [result, words] : cases) EXPECT_EQ(DownloadFailureWords(result), words);
}

TEST(OutcomeLogTest, WarningWhenFivePagesOfAKindLackTheirMarker) {
  struct Case {
    PageTally tally;
    std::optional<std::string> marker;  // the marker the warning names
  };
  const Case cases[] = {
      {{5, 5, 5, 0}, "<h1 itemprop=\"name\">"},
      {{9, 9, 4, 0}, std::nullopt},  // too few item pages to tell
      {{9, 9, 9, 1}, std::nullopt},  // one page was fine
      {{5, 0, 0, 0}, "l-id=search-c-item-text-01"},
      {{4, 0, 0, 0}, std::nullopt},
      {{0, 0, 0, 0}, std::nullopt},
  };
  for (const Case& c : cases) {
    std::optional<std::string> warning = MarkerDriftWarning(c.tally);
    ASSERT_EQ(warning.has_value(), c.marker.has_value()) << c.tally.item_pages;
    if (warning) {
      EXPECT_TRUE(warning->starts_with(
          "# warning: the store's pages no longer hold the markers the plug-in looks for: "));
      EXPECT_TRUE(warning->ends_with(*c.marker)) << *warning;
    }
  }
}

}  // namespace
}  // namespace orvel
