// The pieces of messages: every byte of a shown text visible, and values
// quoted in either language's marks.
#include "text/message_text.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

TEST(MessageTextTest, VisibleShowsEveryByte) {
  EXPECT_EQ(Visible("a\tb\r\n\x01"), "a<TAB>b<CR><LF><x01>");
  EXPECT_EQ(Visible("ﾐﾎﾝ見本"_sj), "ﾐﾎﾝ見本"_sj);
  EXPECT_EQ(Visible("\x80\xA0\xFDz\x83"), "<x80><xA0><xFD>z<x83>");
  EXPECT_EQ(Visible("\x83\x0D"), "<x83><CR>");
}

TEST(MessageTextTest, QuotesShowTheValue) {
  EXPECT_EQ(Quote("a\tb"), "\"a<TAB>b\"");
  EXPECT_EQ(QuoteJapanese("見本\r\n"_sj), "「見本<CR><LF>」"_sj);
  EXPECT_EQ(Cat({"a", "", "見本"_sj, Quote("")}), "a見本\"\""_sj);
}

}  // namespace
}  // namespace orvel
