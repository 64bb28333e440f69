#include "main/parse_item_page.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <vector>

#include "Wait/wait_window.h"
#include "common/book_record.h"
#include "common/record_observer.h"
#include "dataset/private_step.h"
#include "main/description_section.h"
#include "main/notes_blocks.h"
#include "main/release_date.h"
#include "main/title_heading.h"
#include "platform/platform.h"
#include "text/text.h"
#include "text/text_helpers.h"

namespace orvel {

namespace {

// What one call works on besides the book record.
struct ItemPage {
  TextList lines;
  std::string_view cover_marker;
  bool title_found = false;
  Text content_information;
  RecordObserver* observer = nullptr;
};

// The markers the rules test, each with its bit in what a line holds.
class MarkerSet {
 public:
  std::uint32_t Bit(std::string_view marker) {
    for (std::size_t k = 0; k < markers_.size(); ++k) {
      if (markers_[k] == marker) return std::uint32_t{1} << k;
    }
    markers_.push_back(marker);
    return std::uint32_t{1} << (markers_.size() - 1);
  }
  const std::vector<std::string_view>& markers() const { return markers_; }

 private:
  std::vector<std::string_view> markers_;
};

// What line i must hold for a rule to apply (byte search).
struct MarkerTest {
  enum class Kind { kMarker, kEitherMarker, kCoverMarkerAndMarker };
  Kind kind;
  std::string_view marker;
  std::string_view other_marker = {};

  // The test on what a line holds of a MarkerSet's markers: every bit of
  // all_of, one of any_of unless it is 0, and then `also` in the line itself,
  // a marker that only counts on the few lines that pass the bits.
  struct Check {
    std::uint32_t all_of = 0;
    std::uint32_t any_of = 0;
    std::string_view also = {};
    bool HeldBy(std::uint32_t held, std::string_view line) const {
      return (held & all_of) == all_of && (any_of == 0 || (held & any_of) != 0) &&
             Contains(line, also);
    }
  };
  Check InBitsOf(MarkerSet& markers, std::string_view cover_marker) const {
    switch (kind) {
      case Kind::kMarker:
        return {markers.Bit(marker)};
      case Kind::kEitherMarker:
        return {0, markers.Bit(marker) | markers.Bit(other_marker)};
      case Kind::kCoverMarkerAndMarker:
        return {markers.Bit(cover_marker), 0, marker};
    }
    return {};
  }
};

constexpr MarkerTest LineHolds(std::string_view marker) {
  return {MarkerTest::Kind::kMarker, marker};
}
constexpr MarkerTest LineHoldsEither(std::string_view marker, std::string_view other) {
  return {MarkerTest::Kind::kEitherMarker, marker, other};
}
constexpr MarkerTest LineHoldsCoverMarkerAnd(std::string_view marker) {
  return {MarkerTest::Kind::kCoverMarkerAndMarker, marker};
}

// A line's value between the category markers, tabs removed, markup stripped.
Text CategoryValue(std::string_view line) {
  return StripMarkup(TextBetween(RemoveAll(line, "\t"), "categoryValue\">", "</span>"));
}

// The rules. Each works on its own copy of line i (or of the lines after it)
// and never moves the current line.

void TitleHeading(ItemPage& page, std::size_t i) {
  SplitTitleHeading(page.lines[i]);
  page.title_found = true;
}

void DescriptionSection(ItemPage& page, std::size_t i) {
  ScanDescriptionSection(page.lines, i, page.observer);
}

void Size(ItemPage& page, std::size_t i) {
  BaseField(Field::kSize) = FullWidthAlnumToAscii(CategoryValue(page.lines[i]));
}

// The label replaces the subtitle that the title heading stored.
void Label(ItemPage& page, std::size_t i) {
  BaseField(Field::kLabel) = StripMarkup(TextBetween(RemoveAll(page.lines[i], "\t"), ">", "<"));
}

void PageCount(ItemPage& page, std::size_t i) {
  BaseField(Field::kPageCount) = RemoveAll(CategoryValue(page.lines[i]), "p");
}

// The count stands on the next line; tabs stay.
void DiscCount(ItemPage& page, std::size_t i) {
  BaseField(Field::kPageCount) = StripMarkup(RemoveAll(page.lines[i + 1], "枚"_sj));
}

void ReleaseDate(ItemPage& page, std::size_t i) {
  NormalizeReleaseDate(CategoryValue(page.lines[i]));
}

// The first price of the page counts, and one the run put there first.
void Price(ItemPage& page, std::size_t i) {
  Text line = RemoveAll(RemoveAll(RemoveAll(page.lines[i], "\t"), " "), ",");
  Text price = StripMarkup(TextBetween(line, "\">", "円</span>"_sj));
  if (BaseField(Field::kListPrice).empty()) BaseField(Field::kListPrice) = price;
}

// The store's placeholder picture is no cover.
void CoverImage(ItemPage& page, std::size_t i) {
  Text address = "http://" + TextBetween(page.lines[i], "<a href=\"//", "\" onclick=");
  if (!Contains(address, "noimage")) BaseField(Field::kCoverImage) = address;
}

void ContentInformation(ItemPage& page, std::size_t i) {
  AppendContentInformation(page.lines, i, &page.content_information);
}

void RunningTime(ItemPage& page, std::size_t i) { AppendRunningTime(page.lines, i); }

void RuledBlock(ItemPage& page, std::size_t i) { AppendRuledBlock(page.lines, i); }

void ShadedTable(ItemPage& page, std::size_t i) { AppendShadedTable(page.lines, i); }

// The lines a rule reads from current line i: [i, end), end being one past
// the last.
std::size_t ThisLine(const TextList&, std::size_t i) { return i + 1; }
std::size_t AndTheNext(const TextList& lines, std::size_t i) {
  return std::min(i + 2, lines.size());
}

struct Rule {
  std::string_view name;
  MarkerTest test;
  void (*apply)(ItemPage& page, std::size_t current);
  std::size_t (*lines_end)(const TextList& lines, std::size_t current);
};

// Every rule is tried on every current line, in this order; a line can
// trigger several. Each row: the rule's name, what line i must hold, its
// body, and the lines it reads.
// clang-format off
const Rule kRuleTable[] = {
    {"title heading",       LineHolds(kTitleHeadingMarker),                          TitleHeading,       ThisLine},
    {"description section", LineHolds("<div id=\"productDetailedDescription"),       DescriptionSection, DescriptionSectionEnd},
    {"size",                LineHolds("サイズ"_sj),                                   Size,               ThisLine},
    {"label",               LineHolds("item-c-label"),                               Label,              ThisLine},
    {"page count",          LineHolds("ページ数"_sj),                                 PageCount,          ThisLine},
    {"disc count",          LineHolds("ディスク枚数："_sj),                           DiscCount,          AndTheNext},
    {"release date",        LineHoldsEither("発行年月"_sj, ">発売日<"_sj),             ReleaseDate,        ThisLine},
    {"price",               LineHolds("itemprop=\"price\""),                         Price,              ThisLine},
    {"cover image",         LineHoldsCoverMarkerAnd("class=\"photo\""),              CoverImage,         ThisLine},
    {"content information", LineHolds("【内容情報】"_sj),                             ContentInformation, AndTheNext},
    {"running time",        LineHolds("<b>収録時間</b>："_sj),                        RunningTime,        AndTheNext},
    {"ruled block",         LineHolds("<font color=\"#ffffff\">----------</font>"),  RuledBlock,         RuledBlockEnd},
    {"shaded table",        LineHolds(" bgcolor=\"#EEEECC\">"),                      ShadedTable,        ShadedTableEnd},
};
// clang-format on

// Rule r on current line i as a step: the lines it read numbered from 1.
RecordStep RuleStep(const ItemPage& page, std::size_t r, std::size_t i) {
  const Rule& rule = kRuleTable[r];
  const std::size_t end = std::max(rule.lines_end(page.lines, i), i + 1);
  return {.kind = StepKind::kPageRule,
          .rule = static_cast<int>(r + 1),
          .name = rule.name,
          .first_line = i + 1,
          .last_line = end};
}

void ApplyRule(ItemPage& page, std::size_t r, std::size_t i) {
  if (page.observer == nullptr) {
    kRuleTable[r].apply(page, i);
    return;
  }
  ObservedStep step(page.observer, RuleStep(page, r, i));
  kRuleTable[r].apply(page, i);
}

struct PageEntity {
  std::string_view entity;
  std::string_view replacement;
};

// In this order: "&amp;" first, so that what the store escaped twice
// ("&amp;lt;") ends as markup too.
const PageEntity kPageEntities[] = {
    {"&amp;", "&"},
    {"&quot;", "”"_sj},
    {"&lt;", "<"},
    {"&gt;", ">"},
};

// Replaces `pattern` in the page only where it occurs: most pages hold few
// entities, and a page is copied for each replacement.
void ReplaceInPage(Text* page, std::string_view pattern, std::string_view replacement) {
  if (FindCharacter(*page, pattern) != kNotFound) *page = ReplaceAll(*page, pattern, replacement);
}

// The last two lines are never the current line; the rules read them as the
// lines after it. Which lines hold which markers is found for the whole page
// first: most lines hold none.
void ApplyRuleTable(ItemPage& page, std::string_view page_text,
                    const std::vector<std::size_t>& line_starts) {
  const std::size_t count = page.lines.size();
  if (count < 3) return;
  MarkerSet markers;
  MarkerTest::Check tests[std::size(kRuleTable)];
  for (std::size_t r = 0; r < std::size(kRuleTable); ++r) {
    tests[r] = kRuleTable[r].test.InBitsOf(markers, page.cover_marker);
  }
  const std::vector<std::uint32_t> held =
      PatternsByLine(page_text, page.lines, line_starts, markers.markers());
  for (std::size_t i = 0; i + 2 < count; ++i) {
    if (StopRequested()) return;
    if (held[i] == 0) continue;
    for (std::size_t r = 0; r < std::size(kRuleTable); ++r) {
      if (tests[r].HeldBy(held[i], page.lines[i])) ApplyRule(page, r, i);
    }
  }
}

void FinishNotes() {
  BaseField(Field::kNotes) = Trim(ReplaceAll(BaseField(Field::kNotes), "　"_sj, " "));
}

}  // namespace

// The file's lines are joined with CR LF straight from its bytes, converted
// and decoded as that one text, which is split once. The conversion works on
// the joined text, so a broken pair at a line's end takes the CR after it as
// it always has.
Text ItemPageText(std::string_view contents) {
  Text page = EucJpToShiftJis(JoinedLines(contents));
  for (const PageEntity& entity : kPageEntities) {
    ReplaceInPage(&page, entity.entity, entity.replacement);
  }
  return page;
}

TextList ItemPageLines(std::string_view contents) { return SplitLines(ItemPageText(contents)); }

bool ParseItemPage(Platform& platform, const std::string& page_path, std::string_view cover_marker,
                   RecordObserver* observer) {
  if (!platform.FileExists(page_path)) return false;
  std::string contents;
  // A page that cannot be read is skipped like a missing one.
  if (!platform.ReadWholeFile(page_path, &contents)) return false;

  const Text page_text = ItemPageText(contents);
  contents = std::string();
  std::vector<std::size_t> line_starts;
  ItemPage page{SplitLines(page_text, &line_starts), cover_marker, false, Text(), observer};
  ApplyRuleTable(page, page_text, line_starts);
  if (!page.title_found) return false;

  Observed(observer, {.kind = StepKind::kFinishNotes}, FinishNotes);
  Observed(observer, {.kind = StepKind::kPrivateStep}, [&] {
    ApplyPrivateStep(platform, page_path + ".orvel_private", "", page.content_information);
  });
  return true;
}

}  // namespace orvel
