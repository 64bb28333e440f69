// The description section: list items as release dates, contributor lines
// into the contributor fields with the field 8 fallback, the publisher link,
// and where the section ends.
#include "main/description_section.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "common/book_record.h"
#include "dataset/author_dictionary.h"
#include "text/text.h"

namespace orvel {
namespace {

// The section's opening tag as the scan looks for it; each test puts it at the line the scan
// starts from.
constexpr std::string_view kOpening = "<div id=\"productDetailedDescription\" class=\"box\">";

TextList Lines(const std::vector<std::string_view>& lines) {
  return TextList(lines.begin(), lines.end());
}

// Wraps credits in the author span, the kind of line the scan reads into the contributor fields.
Text AuthorLine(std::string_view credits) {
  return "<span class=\"item-c-author\">" + Text(credits) + "</span>";
}

class DescriptionSectionTest : public testing::Test {
 protected:
  // Base fields are cleared before and after each test, so a value set in one test, such as the
  // "old" year, never reaches another.
  void SetUp() override {
    ClearBase();
    FreeAuthDB();
  }
  void TearDown() override { ClearBase(); }

  // current is the index of the line the scan starts at; lines before it are not read.
  void Scan(const TextList& lines, std::size_t current = 0) {
    ScanDescriptionSection(lines, current);
  }
};

// Starting at index 1 skips the 1999 item; the scan stops at the closing div, so the 2030 item and
// 緑川's line after it change nothing, and the further-contributors field stays empty.
TEST_F(DescriptionSectionTest, DatesContributorsAndPublisherUpToTheSectionEnd) {
  BaseField(Field::kReleaseYear) = "old";
  Scan(Lines({
      "<li>1999年01月01日</li>"_sj,  // before the current line: not read
      kOpening,
      "\t<ul><li>2021年03月15日</li></ul>"_sj,
      "<span class=\"item-c-author\">\t<a href=\"/a/1\">青木 著</a>,"
      " <a href=\"/a/2\">赤井 イラスト</a></span><br>"_sj,
      "<span class=\"item-c-maker-magazine\"><a href=\"/p/1\" onclick=\"t(1)\">見本<b>出版</b></a></span>"_sj,
      "<a class=\"bpbls\" href=\"/p/2\" onclick=\"t(2)\">別出版</a>"_sj,
      "</div>",
      "<li>2030年12月31日</li>"_sj,
      AuthorLine("緑川 監修"_sj),
  }), 1);
  EXPECT_EQ(BaseField(Field::kReleaseYear), "2021");
  EXPECT_EQ(BaseField(Field::kReleaseMonth), "03");
  EXPECT_EQ(BaseField(Field::kReleaseDay), "15");
  EXPECT_EQ(BaseField(Field::kFirstContributor), "青木"_sj);
  EXPECT_EQ(BaseField(Field::kSecondContributor), "赤井"_sj);
  EXPECT_EQ(BaseField(Field::kFurtherContributors), "");
  EXPECT_EQ(BaseField(Field::kPublisher), "見本出版"_sj);  // the second link leaves it
}

// The closing div on the opening line ends the section at once: neither the 2021 item on that line
// nor the 2022 item after it is read, so "old" stays.
TEST_F(DescriptionSectionTest, OpeningLineWithSectionEndYieldsNothing) {
  BaseField(Field::kReleaseYear) = "old";
  Scan(Lines({Text(kOpening) + Text("<li>2021年03月15日</li></div>"_sj),
              "<li>2022年01月01日</li>"_sj}));
  EXPECT_EQ(BaseField(Field::kReleaseYear), "old");
}

// Each list item rewrites the year: "全1巻" comes after the date, so the year is emptied while the
// month and day keep 03 and 15 from the earlier item.
TEST_F(DescriptionSectionTest, EveryListItemRewritesTheYear) {
  Scan(Lines({kOpening, "<li>2021年03月15日</li>"_sj, "<li>全1巻</li>"_sj, "</div>"}));
  EXPECT_EQ(BaseField(Field::kReleaseYear), "");  // not a date: the year goes
  EXPECT_EQ(BaseField(Field::kReleaseMonth), "03");
  EXPECT_EQ(BaseField(Field::kReleaseDay), "15");
}

// An author span or publisher link wrapped in a list item fills neither field: the expectations
// show both stay empty.
TEST_F(DescriptionSectionTest, ListItemStepStripsTheClassNamesAway) {
  Scan(Lines({kOpening, "<li>" + AuthorLine("青木 著"_sj) + "</li>",
              "<li><a class=\"bpbls\" onclick=\"t(1)\">見本出版</a></li>"_sj, "</div>"}));
  EXPECT_EQ(BaseField(Field::kFirstContributor), "");
  EXPECT_EQ(BaseField(Field::kPublisher), "");
}

// field_6 is what the first contributor field should hold and field_8 the second, for credits
// given in one author span.
struct FallbackCase {
  const char* name;
  std::string_view credits;
  std::string_view field_6;
  std::string_view field_8;
};

TEST_F(DescriptionSectionTest, SecondContributorFallback) {
  const FallbackCase cases[] = {
      {"one contributor: the whole text", "青木 著"_sj, "青木"_sj, "青木 著"_sj},
      {"second credit gives no name: the text after the first separator",
       "青木 著, 他"_sj, "青木"_sj, " 他"_sj},
      {"second credit already stored", "青木 著／青木 画"_sj, "青木"_sj, "青木 画"_sj},
      {"two names: the contributor fields fill it", "青木 著, 赤井"_sj, "青木"_sj,
       "赤井"_sj},
      {"cut to 20 bytes", "あいうえおかきくけこさ 著"_sj, "あいうえおかきくけこさ"_sj,
       "あいうえおかきくけこ"_sj},
      // "a" and nine kana are 19 bytes; the tenth kana would end at byte 21.
      {"a character the cut would split is dropped", "aあいうえおかきくけこ 著"_sj,
       "aあいうえおかきくけこ"_sj, "aあいうえおかきくけ"_sj},
      // "＝" is 81 81 and "^" is 5E: bytes 81 5E inside them are no "／".
      {"separator found by character search", "青木＝^赤井 著"_sj, "青木＝^赤井"_sj,
       "青木＝^赤井 著"_sj},
      {"markup, > and commas", "<b>青木</b> 著&gt;,赤井&gt;"_sj, "青木"_sj, "赤井"_sj},
  };
  for (const FallbackCase& c : cases) {
    // Cleared for each case, because a filled second contributor is kept (see FilledFieldsStay)
    // and would hide this case's result.
    ClearBase();
    Scan(Lines({kOpening, AuthorLine(c.credits), "</div>"}));
    EXPECT_EQ(BaseField(Field::kFirstContributor), c.field_6) << c.name;
    EXPECT_EQ(BaseField(Field::kSecondContributor), c.field_8) << c.name;
  }
}

// The second author span's credit goes to the further contributors with its role, "緑川 [監修]",
// rather than into the second field the first span already filled.
TEST_F(DescriptionSectionTest, EachContributorLineStartsAFreshList) {
  ScanDescriptionSection(Lines({kOpening, AuthorLine("青木 著, 赤井 画"_sj),
                                AuthorLine("緑川 監修"_sj), "</div>"}),
                         0);
  EXPECT_EQ(BaseField(Field::kFirstContributor), "青木"_sj);
  EXPECT_EQ(BaseField(Field::kSecondContributor), "赤井"_sj);
  EXPECT_EQ(BaseField(Field::kFurtherContributors), "緑川 [監修]"_sj);
}

// With both fields filled beforehand, neither the one-credit fallback for the second contributor
// nor the publisher link writes over them.
TEST_F(DescriptionSectionTest, FilledFieldsStay) {
  BaseField(Field::kSecondContributor) = "X";
  BaseField(Field::kPublisher) = "辞書の出版社"_sj;
  Scan(Lines({kOpening, AuthorLine("青木 著"_sj),
              "<a class=\"bpbls\" onclick=\"t(1)\">見本出版</a>"_sj, "</div>"}));
  EXPECT_EQ(BaseField(Field::kSecondContributor), "X");
  EXPECT_EQ(BaseField(Field::kPublisher), "辞書の出版社"_sj);
}

TEST_F(DescriptionSectionTest, PageEndingInsideTheSectionStopsAtTheLastLine) {
  Scan(Lines({kOpening, "<li>2021年03月15日</li>"_sj, AuthorLine("青木 著"_sj)}));
  EXPECT_EQ(BaseField(Field::kReleaseYear), "2021");
  EXPECT_EQ(BaseField(Field::kFirstContributor), "青木"_sj);
  // These two calls carry no expectations: they pass when the scan returns on an empty list and on
  // a start index beyond the list's end.
  Scan(Lines({}), 0);
  Scan(Lines({kOpening}), 5);
}

}  // namespace
}  // namespace orvel
