// A code explained from kept pages (what orvel-check --explain does): the
// look-up of a run over a page source instead of the store, leaving the work
// folder as it was.
#include "plugin/explain_code.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "common/book_record.h"
#include "dataset/author_dictionary.h"
#include "plugin/plugin_settings.h"
#include "tests/unit/record_look_up.h"

namespace orvel {
namespace {

using testing_support::ItemPage;

// Pages kept by code, as the page cache will keep them.
class KeptPages : public CodePageSource {
 public:
  // Records each code it is asked for, even one with no kept pages, then returns a copy of that
  // code's pages or nullopt; the nullopt is what gives kNoPages.
  std::optional<CodePages> PagesOf(std::string_view code) override {
    asked.emplace_back(code);
    auto found = pages.find(std::string(code));
    if (found == pages.end()) return std::nullopt;
    return found->second;
  }
  // Keyed by std::string, so the string_view code is turned into a string before the find.
  std::map<std::string, CodePages> pages;
  // Codes in the order they were asked for, with repeats kept.
  std::vector<std::string> asked;
};

// Its one result link becomes the "item link" line, traced to the search page's first result.
constexpr char kSearchPage[] =
    "<div class=\"x\" l-id=search-c-item-text-01><a href=\"https://books.example/item/1\">T</a>\n";

struct ExplainCase {
  const char* what;
  std::string search_page;
  CodeExplanation::Result result;
  // Left empty, it is the answer a case expects when the explanation gives no lines.
  TextList lines = {};
};

TEST(ExplainCodeTest, FromKeptPages) {
  const std::string item_page =
      ItemPage({"<h1 itemprop=\"name\">星の本</h1>"_sj,
                "<span class=\"item-c-label\">文庫</span>"_sj, "</div>", "</div>"});
  // Both cases keep the same item page; only the search page differs, and one with no result stops
  // the explanation at kNoLine.
  const ExplainCase cases[] = {
      {.what = "kept pages are explained",
       .search_page = kSearchPage,
       .result = CodeExplanation::Result::kExplained,
       .lines = {"1\tcode\t9784123456789\tthe code itself",
                 "2\ttitle\t星の本\tpage rule 1 (title heading), line 1"_sj.data(),
                 "13\tpublisher\t見本出版\tPubDB.dat line 1"_sj.data(),
                 "14\tlabel\t文庫\tpage rule 4 (label), line 2"_sj.data(),
                 "17\titem link\thttps://books.example/item/1\tthe search page's first result",
                 "21\tpurchase status\t購入\tsettings default PurachaseSet (Setting.ini, "
                 "section Entry)"_sj.data(),
                 "23\ttax setting\t0\tsettings default TaxSet (Setting.ini, section Entry)",
                 "25\tsecond tax setting\t0\tsettings default TaxSet (Setting.ini, section "
                 "Entry)",
                 "47\tread status\t既読\tsettings default ReadSet (Setting.ini, section "
                 "Entry)"_sj.data()}},
      {.what = "a kept search page without a result gives no line",
       .search_page = "<html>\n",
       .result = CodeExplanation::Result::kNoLine},
  };
  for (const ExplainCase& c : cases) {
    // A fresh platform for each case, so files and downloads from one case cannot reach the next.
    FakePlatform platform;
    platform.files["/work/PubDB.dat"] = "|12|見本出版\r\n"_sj;
    // The work folder before the call; comparing it afterwards shows nothing was written or
    // removed.
    const std::map<std::string, std::string> files_before = platform.files;
    KeptPages kept;
    kept.pages["9784123456789"] = {.search_page = c.search_page, .item_page = item_page};
    const CodeExplanation explanation =
        ExplainCodeFromPages(platform, PluginSettings(), "/work/", "9784123456789", kept);
    EXPECT_EQ(explanation.result, c.result) << c.what;
    EXPECT_EQ(explanation.lines, c.lines) << c.what;
    EXPECT_EQ(platform.files, files_before) << c.what << ": the work folder is only read";
    // No downloads shows the pages came from the kept source and not the store.
    EXPECT_TRUE(platform.downloads.empty()) << c.what;
    // Run after each case so the next one starts without the author dictionary left by the one
    // before.
    FreeAuthDB();
  }
}

TEST(ExplainCodeTest, CodeWithoutKeptPages) {
  FakePlatform platform;
  KeptPages kept;
  const CodeExplanation explanation =
      ExplainCodeFromPages(platform, PluginSettings(), "/work/", "9784000000017", kept);
  EXPECT_EQ(explanation.result, CodeExplanation::Result::kNoPages);
  // The source is asked once, and only for the code being explained.
  EXPECT_EQ(kept.asked, std::vector<std::string>{"9784000000017"});
}

}  // namespace
}  // namespace orvel
