// What an observer of a code's look-up is told: every step of the run around
// the page, every rule of the item page with the lines it read, every
// dictionary look-up inside the step that uses it; and the explanation built
// from that, the sources of each column.
#include "common/record_observer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/book_record.h"
#include "dataset/author_dictionary.h"
#include "plugin/record_explanation.h"
#include "tests/unit/record_look_up.h"

namespace orvel {
namespace {

using testing_support::ItemPage;
using testing_support::LookUpWithPage;
using testing_support::PutDictionaries;
using testing_support::WorkFolderFiles;

// Every case built on this code expects a PubDB.dat look-up before the page rules, while the case
// using 4912345678904 expects none.
constexpr std::string_view kCode = "9784123456789";
// On its own line this heading sets off rule 1 (title heading), so most pages here start with it
// to give every run at least one rule.
constexpr std::string_view kHeading = "<h1 itemprop=\"name\">ABC</h1>";
// Each page closes with two of these. The description section's lines stop at the line before the
// first of them, as in "1-2" when this line is the page's third.
constexpr std::string_view kEnd = "</div>";

std::string StepWords(const RecordStep& step) {
  switch (step.kind) {
    case StepKind::kCode:
      return "code";
    case StepKind::kCombinedCode:
      return "combined code";
    case StepKind::kPublisherLookUp:
      return "publisher look-up";
    case StepKind::kSearchResult:
      return "search result";
    case StepKind::kPageRule:
      return "rule " + std::to_string(step.rule) + " " + std::string(step.name) + " " +
             std::to_string(step.first_line) + "-" + std::to_string(step.last_line);
    case StepKind::kAuthorLookUp:
      return "author look-up";
    case StepKind::kFinishNotes:
      return "finish notes";
    case StepKind::kPrivateStep:
      return "private step";
    case StepKind::kLabelLookUp:
      return "label look-up";
    case StepKind::kVolumeDigits:
      return "volume digits";
    case StepKind::kSettingsDefault:
      return "default " + std::string(step.name);
    case StepKind::kOutputForm:
      return "output form";
  }
  return "?";
}

// Each event a line, indented by the steps it is in: "{" step, "}" its end,
// and look-ups as "FILE KEY found at N | missing for NAME".
class RecordingObserver : public RecordObserver {
 public:
  // The line is written at the current depth and only then deepened, so anything observed inside
  // the step is indented two more spaces; an author look-up inside rule 2 shows as "  { author
  // look-up" with its dictionary line at four spaces.
  void StepBegins(const RecordStep& step) override {
    events.push_back(Indent() + "{ " + StepWords(step));
    ++depth_;
  }
  // Depth is lowered before writing, so the "}" lines up with its own "{".
  void StepEnds() override {
    --depth_;
    events.push_back(Indent() + "}");
  }
  // Builds "FILE KEY found at N" or "FILE KEY missing", then " for NAME" and, only when a
  // publisher is given, " of PUBLISHER". An empty key leaves two spaces after the file name, as in
  // "PubDB.dat  missing for ...", and an empty name leaves a trailing space after "for".
  void LookedUp(const DictionaryLookUp& look_up) override {
    std::string event =
        Indent() + std::string(FileNameOf(look_up.file)) + " " + std::string(look_up.key) + " ";
    event += look_up.found == kNotFound ? "missing" : "found at " + std::to_string(look_up.found);
    event += " for " + std::string(look_up.name);
    if (!look_up.publisher.empty()) event += " of " + std::string(look_up.publisher);
    events.push_back(event);
  }

  // Public so each test can compare the whole list with its expected lines.
  std::vector<std::string> events;

 private:
  std::string Indent() const { return std::string(2 * depth_, ' '); }
  // Number of steps begun and not yet ended; Indent gives two spaces for each.
  int depth_ = 0;
};

class RecordObserverTest : public testing::Test {
 protected:
  // FreeAuthDB and ClearBase take no arguments, so what they reset lives outside this fixture and
  // its platform; calling them after each test keeps one test's loaded authors and record fields
  // from reaching the next.
  void TearDown() override {
    FreeAuthDB();
    ClearBase();
  }
  FakePlatform platform_;
};

// With a page holding only a heading, every step still comes as a "{" and "}" pair in this order.
// The publisher look-up sits inside its own step. The label look-up has the key "|||" and an empty
// name because no label line was read. "default TaxSet" is expected twice.
TEST_F(RecordObserverTest, EveryStepOfACodeInOrder) {
  RecordingObserver observer;
  ASSERT_TRUE(LookUpWithPage(platform_, kCode, ItemPage({kHeading, kEnd, kEnd}), &observer));
  const std::vector<std::string> expected = {
      "{ code",
      "}",
      "{ publisher look-up",
      "  PubDB.dat  missing for 9784123456789",
      "}",
      "{ search result",
      "}",
      "{ rule 1 title heading 1-1",
      "}",
      "{ finish notes",
      "}",
      "{ private step",
      "}",
      "{ label look-up",
      "  LabelsDB.dat ||| missing for ",
      "}",
      "{ volume digits",
      "}",
      "{ default PurachaseSet",
      "}",
      "{ default TaxSet",
      "}",
      "{ default TaxSet",
      "}",
      "{ default ReadSet",
      "}",
      "{ output form",
      "}",
  };
  EXPECT_EQ(observer.events, expected);
}

// The events of the page's rules and the look-ups, the steps of the run
// around them left out.
std::vector<std::string> RulesAndLookUps(const std::vector<std::string>& events) {
  // Runs one pass over the events: every line from a "{ rule" to its closing "}" is kept, and so
  // is any dictionary look-up line wherever it stands.
  std::vector<std::string> kept;
  bool in_rule = false;
  for (const std::string& event : events) {
    if (event.starts_with("{ rule")) in_rule = true;
    // Look-up lines are told apart by ".dat " in them. This keeps the publisher and label
    // look-ups, which happen outside any rule, and the author look-ups nested inside a rule.
    const bool look_up = event.find(".dat ") != std::string::npos;
    if (in_rule || look_up) kept.push_back(event);
    // Checked after the push, so the closing "}" is kept too. Only an unindented "}" ends the
    // rule, so a nested "  }" of an author look-up leaves in_rule set.
    if (in_rule && event == "}") in_rule = false;
  }
  return kept;
}

// files defaults to no dictionaries at all and code to kCode, so a case names only what it
// changes.
struct ObservedCase {
  const char* what;
  std::vector<std::string_view> page;  // Shift-JIS lines
  WorkFolderFiles files;
  std::string_view code = kCode;
  std::vector<std::string> events;
};

TEST_F(RecordObserverTest, RulesWithTheirLinesAndLookUpsInsideTheirSteps) {
  // In the publisher case the file's first line "|123|B\r\n" is 8 bytes, so the line for key
  // "|12|" starts at offset 8, the "found at 8" expected. The author line and the label line are
  // each the first of their files, hence "found at 0". In the size and page count case one page
  // line sets off rules 3 and 5, and they are listed in rule-number order.
  const ObservedCase cases[] = {
      {.what = "a rule that reads the next line names both lines",
       .page = {kHeading, "ディスク枚数："_sj, "2枚"_sj, kEnd, kEnd},
       .events = {"  PubDB.dat  missing for 9784123456789", "{ rule 1 title heading 1-1", "}",
                  "{ rule 6 disc count 2-3", "}", "  LabelsDB.dat ||| missing for "}},
      {.what = "a section names its lines up to the one before its end; the contributors' "
               "look-ups are inside it, the first found, the second not",
       .page = {"<div id=\"productDetailedDescription\">",
                "<span class=\"item-c-author\">見本 太郎 著, 花子 画</span>"_sj, kEnd, kHeading,
                kEnd, kEnd},
       .files = {.authors = "|見本太郎|見本 太郎|||\r\n"_sj},
       .events = {"  PubDB.dat  missing for 9784123456789", "{ rule 2 description section 1-2",
                  "  { author look-up",
                  "    AuthDB.dat |見本太郎| found at 0 for 見本 太郎"_sj.data(), "  }",
                  "  { author look-up", "    AuthDB.dat |花子| missing for 花子"_sj.data(), "  }",
                  "}", "{ rule 1 title heading 4-4", "}", "  LabelsDB.dat ||| missing for "}},
      {.what = "one line triggers two rules, in the table's order",
       .page = {kHeading,
                "<li>サイズ</li><li>ページ数<span class=\"categoryValue\">12p</span></li>"_sj, kEnd,
                kEnd},
       .events = {"  PubDB.dat  missing for 9784123456789", "{ rule 1 title heading 1-1", "}",
                  "{ rule 3 size 2-2", "}", "{ rule 5 page count 2-2", "}",
                  "  LabelsDB.dat ||| missing for "}},
      {.what = "a shaded table names its lines up to its end",
       .page = {kHeading, "<table bgcolor=\"#EEEECC\"><tr>", "<td>仕様</td>"_sj, "</table>", kEnd,
                kEnd},
       .events = {"  PubDB.dat  missing for 9784123456789", "{ rule 1 title heading 1-1", "}",
                  "{ rule 13 shaded table 2-4", "}", "  LabelsDB.dat ||| missing for "}},
      {.what = "the publisher look-up gives the key it found, the label look-up its "
               "publisher",
       .page = {kHeading, "<span class=\"item-c-label\">ミホン・ブンコ</span>"_sj, kEnd, kEnd},
       .files = {.publishers = "|123|B\r\n|12|見本出版\r\n"_sj,
                 .labels = "|見本出版|ﾐﾎﾝﾌﾞﾝｺ|見本文庫\r\n"_sj},
       .events = {"  PubDB.dat |12| found at 8 for 9784123456789", "{ rule 1 title heading 1-1",
                  "}", "{ rule 4 label 2-2", "}",
                  "  LabelsDB.dat |見本出版|ﾐﾎﾝﾌﾞﾝｺ| found at 0 for ミホン・ブンコ of 見本出版"_sj
                      .data()}},
      {.what = "a code without a publisher code has no publisher look-up",
       .page = {kHeading, kEnd, kEnd},
       .code = "4912345678904",
       .events = {"{ rule 1 title heading 1-1", "}", "  LabelsDB.dat ||| missing for "}},
  };
  for (const ObservedCase& c : cases) {
    // A fresh platform for each case, so one case's dictionary files are absent from the next.
    FakePlatform platform;
    PutDictionaries(platform, c.files);
    RecordingObserver observer;
    // ASSERT ends the test at the first case that gives no output line, naming it by its what
    // text.
    ASSERT_TRUE(LookUpWithPage(platform, c.code, ItemPage(c.page), &observer)) << c.what;
    EXPECT_EQ(RulesAndLookUps(observer.events), c.events) << c.what;
  }
}

TEST_F(RecordObserverTest, ObservingChangesNothing) {
  // The page sets off the description section, title heading and label rules, and all three
  // dictionaries are given, so author, publisher and label look-ups all take place.
  const std::string page =
      ItemPage({"<div id=\"productDetailedDescription\">",
                "<span class=\"item-c-author\">見本 太郎 著, 花子 画</span>"_sj, kEnd,
                "<h1 itemprop=\"name\">星の本　第二部<span>（新装版）</span></h1>"_sj,
                "<span class=\"item-c-label\">ミホン・ブンコ</span>"_sj, kEnd, kEnd});
  PutDictionaries(platform_, {.authors = "|見本太郎|見本 太郎|ミホン タロウ|作家|\r\n"_sj,
                              .publishers = "|12|見本出版\r\n"_sj,
                              .labels = "|見本出版|ﾐﾎﾝﾌﾞﾝｺ|見本文庫\r\n"_sj});
  // Both runs use platform_. The page is written again by LookUpWithPage's callback before each
  // read, so the second run sees the same page as the first.
  const std::optional<Text> unobserved = LookUpWithPage(platform_, kCode, page, nullptr);
  RecordExplainer explainer;
  RecordingObserver recorder;
  // An explainer and a recorder observed together through ObserverPair must still leave the output
  // line equal to the run with no observer.
  ObserverPair both(explainer, recorder);
  EXPECT_EQ(LookUpWithPage(platform_, kCode, page, &both), unobserved);
}

// The sources of a column, in words.
std::vector<std::string> SourcesOfColumn(const std::vector<ExplainedColumn>& columns, int number) {
  // Sources are gathered from every entry with the column's number, in order. A column that
  // appears twice has its lists joined, and a column that never appears gives an empty list.
  std::vector<std::string> words;
  for (const ExplainedColumn& column : columns) {
    if (column.number != number) continue;
    for (const FieldSource& source : column.sources) words.push_back(SourceWords(source));
  }
  return words;
}

struct SourceCase {
  const char* what;
  int column;
  std::vector<std::string> sources;
};

TEST_F(RecordObserverTest, ExplanationSources) {
  const std::string page = ItemPage({
      "<div id=\"productDetailedDescription\">",
      "<span class=\"item-c-author\">見本 太郎 著, 花子 画</span>"_sj,
      kEnd,
      "<h1 itemprop=\"name\">星の本（3）<span class=\"subTitle\">（新装版）</span></h1>"_sj,
      "<span class=\"item-c-label\">ミホン・ブンコ</span>"_sj,
      "【内容情報】"_sj,
      "港の話。"_sj,
      "<b>収録時間</b>："_sj,
      "90分"_sj,
      kEnd,
      kEnd,
  });
  PutDictionaries(platform_,
                  {.authors = "|星野|星野|||\r\n|見本太郎|見本 太郎|ミホン タロウ|作家|\r\n"_sj,
                   .labels = "|||\r\n|見本出版|ﾐﾎﾝﾌﾞﾝｺ|見本文庫\r\n"_sj});
  RecordExplainer explainer;
  // An 18-digit combined code instead of a plain one, so the code, the classification and the
  // price come from cutting it up.
  ASSERT_TRUE(LookUpWithPage(platform_, "412345678901930600", page, &explainer));
  const std::vector<ExplainedColumn> columns = ExplainRecord(explainer);
  const SourceCase cases[] = {
      {.what = "the code cut from a combined code",
       .column = 1,
       .sources = {"the code itself", "the combined code cut up"}},
      {.what = "classification from the code alone",
       .column = 11,
       .sources = {"the combined code cut up"}},
      {.what = "a name the dictionary changed, inside the rule that read it",
       .column = 6,
       .sources = {"page rule 2 (description section), lines 1-2", "AuthDB.dat line 2"}},
      {.what = "the dictionary's second text, then the output's half-width form",
       .column = 7,
       .sources = {"page rule 2 (description section), lines 1-2", "AuthDB.dat line 2",
                   "half-width form of the output"}},
      {.what = "a name the dictionary does not hold",
       .column = 8,
       .sources = {"page rule 2 (description section), lines 1-2"}},
      {.what = "two rules set the label; the dictionary finds nothing for the page's "
               "publisher-less key",
       .column = 14,
       .sources = {"page rule 1 (title heading), line 4", "page rule 4 (label), line 5"}},
      {.what = "the volume", .column = 5, .sources = {"page rule 1 (title heading), line 4"}},
      {.what = "two notes rules and the finishing step",
       .column = 37,
       .sources = {"page rule 10 (content information), lines 6-7",
                   "page rule 11 (running time), lines 8-9",
                   "notes finished (ideographic spaces as spaces, trimmed)"}},
      {.what = "a price from the combined code stays",
       .column = 22,
       .sources = {"the combined code cut up"}},
      {.what = "a settings default",
       .column = 21,
       .sources = {"settings default PurachaseSet (Setting.ini, section Entry)"}},
      {.what = "the item link", .column = 17, .sources = {"the search page's first result"}},
  };
  // EXPECT rather than ASSERT, so every column is checked and each mismatch is named by its what
  // text.
  for (const SourceCase& c : cases) {
    EXPECT_EQ(SourcesOfColumn(columns, c.column), c.sources) << c.what;
  }
}

}  // namespace
}  // namespace orvel
