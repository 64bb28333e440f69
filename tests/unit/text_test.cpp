// Byte search, character search, replacing, trimming and the line rules.
#include "text/text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace orvel {
namespace {

struct SearchCase {
  const char* name;
  std::string text;
  std::string pattern;
  std::size_t byte_position;
  std::size_t character_position;
};

// 83 7C is "ポ" and 95 5C is "表": their second bytes are "|" and "\".
const SearchCase kSearchCases[] = {
    {"ascii", "ab|c", "|", 2, 2},
    {"second byte 7C skipped", "\x83\x7C|x", "|", 1, 2},
    {"only a second byte 7C", "\x83\x7C" "x", "|", 1, kNotFound},
    {"second byte 5C skipped", "\x95\x5C\\", "\\", 1, 2},
    {"double-byte pattern", "a\x83\x7C\x83\x7C", "\x83\x7C", 1, 1},
    {"pattern across characters", "\x82\xA0\x82\xA0", "\xA0\x82", 1, kNotFound},
    {"half-width kana are single", "\xB1|", "|", 1, 1},
    // Lead-range bytes before a match pair up from the byte before them.
    {"even lead run", "\x81\x81\x81\x81|", "|", 4, 4},
    {"odd lead run", "\x81\x81\x81|x|", "|", 3, 5},
    {"lead run after a second byte", "A\x81\x40\x81\x81|", "|", 5, 5},
    {"second bytes in the lead range", "\x81\xE0\x81|", "|", 3, kNotFound},
    {"missing", "abc", "z", kNotFound, kNotFound},
    {"empty pattern", "abc", "", 0, kNotFound},
};

TEST(TextSearchTest, ByteAndCharacterSearch) {
  for (const SearchCase& c : kSearchCases) {
    EXPECT_EQ(FindBytes(c.text, c.pattern), c.byte_position) << c.name;
    EXPECT_EQ(FindCharacter(c.text, c.pattern), c.character_position) << c.name;
  }
}

TEST(TextSearchTest, CharacterSearchFromAPosition) {
  EXPECT_EQ(FindCharacter("a|b|c", "|", 2), 3u);
  EXPECT_EQ(FindCharacter("\x83\x7C|\x83\x7C|", "|", 3), 5u);
  // `from` starts a character, whatever the bytes before it: a lead run that
  // reaches back past it pairs up from there.
  EXPECT_EQ(FindCharacter("\x81\x81\x81|", "|", 0), kNotFound);
  EXPECT_EQ(FindCharacter("\x81\x81\x81|", "|", 1), 3u);
  EXPECT_EQ(FindCharacter("ab", "b", 5), kNotFound);
}

TEST(TextSearchTest, LongTextByteSearch) {
  std::string text(5000, 'x');
  text += "|key|x|key|";
  EXPECT_EQ(FindBytesInLongText(text, "|key|"), 5000u);
  EXPECT_EQ(FindBytesInLongText(text, "|key|", 5001), 5006u);
  EXPECT_EQ(FindBytesInLongText(text, "|none|"), kNotFound);
  EXPECT_EQ(FindBytesInLongText(text, "", 7), 7u);
  EXPECT_EQ(FindBytesInLongText("ab", "b", 3), kNotFound);
  EXPECT_EQ(FindBytesInLongText("ab", "abc"), kNotFound);
}

struct ReplaceCase {
  std::string text, pattern, replacement, expected;
};

TEST(TextReplaceTest, EveryOccurrenceByCharacterSearch) {
  const ReplaceCase cases[] = {
      {"a,b,c", ",", "", "abc"},
      {"aaa", "aa", "b", "ba"},                       // no overlap
      {"ab", "a", "aa", "aab"},                       // replacement not searched again
      {"\x83\x7C|", "|", "/", "\x83\x7C/"},           // second byte left alone
      {"\x81|\x81||", "|", "/", "\x81|\x81|/"},         // after every skipped match
      {"x", "", "y", "x"},                            // empty pattern replaces nothing
      {"ABC", "b", "x", "ABC"},                       // case-sensitive
  };
  for (const ReplaceCase& c : cases) {
    EXPECT_EQ(ReplaceAll(c.text, c.pattern, c.replacement), c.expected) << c.text;
  }
}

TEST(TextTrimTest, BytesUpToSpaceAtBothEnds) {
  EXPECT_EQ(Trim(" \t\r\n\x01x y\x1F "), "x y");
  EXPECT_EQ(Trim("\x81\x40x\x81\x40"), "\x81\x40x\x81\x40");  // ideographic space stays
  EXPECT_EQ(Trim("   "), "");
}

struct SplitCase {
  std::string text;
  TextList lines;
};

TEST(TextLinesTest, SplitAtEveryLineBreak) {
  const SplitCase cases[] = {
      {"a\r\nb\rc\nd", {"a", "b", "c", "d"}},
      {"a\r\n\r\nb", {"a", "", "b"}},
      {"a\r\n", {"a"}},              // a final break adds no entry
      {"a\n\n", {"a", ""}},
      {"", {}},
      {std::string("a\r\nb\0c\r\nd", 9), {"a", "b"}},  // a zero byte ends the text
      {"\r\r\n", {"", ""}},
  };
  for (const SplitCase& c : cases) EXPECT_EQ(SplitLines(c.text), c.lines);
}

TEST(TextLinesTest, JoinPutsCrLfAfterEveryEntry) {
  EXPECT_EQ(JoinLines({"a", "", "b"}), "a\r\n\r\nb\r\n");
  EXPECT_EQ(JoinLines({}), "");
}

TEST(TextLinesTest, SplitGivesWhereEachLineStarts) {
  std::vector<std::size_t> starts;
  EXPECT_EQ(SplitLines("a\r\n\nbc\rd", &starts), (TextList{"a", "", "bc", "d"}));
  EXPECT_EQ(starts, (std::vector<std::size_t>{0, 3, 4, 7}));
}

// A text of many lines, each ending in `line_break`.
std::string Lines(std::size_t count, std::string_view line, std::string_view line_break) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) {
    text += line;
    text += line_break;
  }
  return text;
}

// The joined lines, and whether a text already is its joined lines; the
// check looks at the text in slices, so some faults sit past the first.
TEST(TextLinesTest, JoinedLines) {
  const std::string long_text = Lines(2000, "|A|1|", "\r\n");
  const struct {
    std::string text;
    std::string joined;
  } cases[] = {
      {"", ""},
      {"a\r\nb\r\n", "a\r\nb\r\n"},
      {"a\r\nb", "a\r\nb\r\n"},
      {"a\rb\nc\r\n", "a\r\nb\r\nc\r\n"},
      {"\n", "\r\n"},
      {"\r", "\r\n"},
      {"\r\r\n", "\r\n\r\n"},
      {std::string("a\r\n\0b\r\n", 7), "a\r\n"},
      {Lines(3000, "x", "\r"), Lines(3000, "x", "\r\n")},
      {long_text, long_text},
      {long_text + "|B|2|\r" + long_text, long_text + "|B|2|\r\n" + long_text},
      {long_text + "|B|2|\n" + long_text, long_text + "|B|2|\r\n" + long_text},
      {long_text + std::string("\0", 1) + long_text, long_text},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(JoinedLines(c.text), c.joined) << c.text.substr(0, 40);
    EXPECT_EQ(JoinedLines(c.text), JoinLines(SplitLines(c.text)));
    EXPECT_EQ(IsJoinedLines(c.text), c.text == c.joined) << c.text.substr(0, 40);
    EXPECT_TRUE(IsJoinedLines(c.joined));
  }
}

// Bits: 0 "ab", 1 "b\r" (across a line break: no line holds it), 2 "c", 3
// the empty pattern (every line), 4 "zz" (absent).
TEST(TextLinesTest, PatternsByLine) {
  const std::string_view patterns[] = {"ab", "b\r", "c", "", "zz"};
  const std::string text = "ab\r\ncd\nab ab";
  std::vector<std::size_t> starts;
  const TextList lines = SplitLines(text, &starts);
  EXPECT_EQ(PatternsByLine(text, lines, starts, patterns),
            (std::vector<std::uint32_t>{0b01001, 0b01100, 0b01001}));
  EXPECT_TRUE(PatternsByLine("", {}, {}, patterns).empty());
}

// A page-sized text: a pattern with a byte that is rare in it and one made of
// its commonest bytes are found on the same lines as by a search per line.
TEST(TextLinesTest, PatternsByLineOnAPage) {
  std::string text;
  for (int i = 0; i < 3000; ++i) {
    text += "<li class=\"item\"><a href=\"/item/" + std::to_string(i) + "\">x</a></li>";
    if (i % 700 == 3) text += "<span>\x83\x54\x83\x43\x83\x59</span>";
    text += i % 2 == 0 ? "\n" : "\r\n";
  }
  const std::string_view patterns[] = {"\x83\x54\x83\x43\x83\x59", "<li class=\"item\">",
                                       "/item/2999\"", "</li><"};
  std::vector<std::size_t> starts;
  const TextList lines = SplitLines(text, &starts);
  const std::vector<std::uint32_t> held = PatternsByLine(text, lines, starts, patterns);
  ASSERT_EQ(held.size(), lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    for (std::size_t k = 0; k < std::size(patterns); ++k) {
      EXPECT_EQ((held[i] >> k) & 1, Contains(lines[i], patterns[k]) ? 1u : 0u) << i << " " << k;
    }
  }
}

TEST(TextLinesTest, CharacterBoundary) {
  EXPECT_EQ(CharacterBoundaryAtOrBefore("ab\x82\xA0", 3), 2u);
  EXPECT_EQ(CharacterBoundaryAtOrBefore("ab\x82\xA0", 4), 4u);
  EXPECT_EQ(CharacterBoundaryAtOrBefore("ab", 20), 2u);
}

}  // namespace
}  // namespace orvel
