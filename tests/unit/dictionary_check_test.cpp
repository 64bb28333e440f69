// orvel-check's findings: one small dictionary per pitfall with the exact
// finding, and for each the look-up through the plug-in's own functions
// that shows the finding tells the truth.
#include "tools/orvel_check/dictionary_check.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dataset/author_dictionary.h"
#include "dataset/dictionary_file.h"
#include "dataset/label_dictionary.h"
#include "dataset/publisher_dictionary.h"
#include "tools/orvel_check/convert.h"
#include "tools/orvel_check/encoding.h"
#include "tools/orvel_check/look_up_report.h"

namespace orvel::check {
namespace {

using Kind = DictionaryKind;
// Short names for the two severities, to keep the case table's rows short.
constexpr Severity kError = Severity::kError;
constexpr Severity kNote = Severity::kNote;

// An ISBN-13 whose publisher code starts with 123.
constexpr std::string_view kCode123 = "9784123456789";

// One finding as the checker must report it: its 1-based line, its kind tag, its severity and its
// English message, matched exactly.
struct Expected {
  std::size_t line;
  // kind is the tag shown in brackets in a formatted finding, such as key-form.
  std::string_view kind;
  Severity severity;
  std::string_view message;
};

// What the plug-in's look-up gives on the same file: for an author the
// name, for a publisher (by code) or a label (by publisher and label) the
// value; std::nullopt when it finds nothing.
enum class Probe { kNone, kAuthor, kPublisher, kLabel };
// The look-up run on the same bytes to confirm a case; probe kNone skips the confirmation.
struct Confirmation {
  Probe probe = Probe::kNone;
  std::string_view name;  // the name, the code or the label, as the page or code list gives it
  std::string_view publisher;
  // std::nullopt means the look-up found nothing, which is not the same as finding an empty value:
  // the empty-name case expects "".
  std::optional<std::string_view> gives;
};

// One row: a label for failure traces, which dictionary the bytes are checked as, the bytes, the
// findings expected and the confirming look-up.
struct PitfallCase {
  const char* what;
  Kind kind;
  // Raw file bytes, which may hold zero bytes and bytes that are not Shift-JIS, so it is a
  // std::string, built with an explicit length where a zero byte occurs.
  std::string contents;
  std::vector<Expected> findings;
  Confirmation confirmation;
};

// Writes each UTF-16 code unit as two bytes, low byte first when little_endian is set; "|"
// (U+007C) becomes 7C 00 little-endian or 00 7C big-endian.
std::string Utf16(std::u16string_view text, bool little_endian, bool mark) {
  std::string bytes;
  auto put = [&](char16_t unit) {
    const char low = static_cast<char>(unit & 0xFF);
    const char high = static_cast<char>(unit >> 8);
    bytes += little_endian ? std::string{low, high} : std::string{high, low};
  };
  // The mark U+FEFF comes out as FF FE little-endian and FE FF big-endian; the "UTF-16 mark alone"
  // case is the bytes FF FE by themselves.
  if (mark) put(0xFEFF);
  for (char16_t unit : text) put(unit);
  return bytes;
}

// Copies a view's bytes into a std::string, the type PitfallCase::contents holds.
std::string S(std::string_view shift_jis) { return std::string(shift_jis); }

const std::vector<PitfallCase>& PitfallCases() {
  // Built once on first call and kept for the whole run. Byte positions in the messages count from
  // 1: in the publisher line "|12|A", then byte 0x80, then "B", the five bytes of "|12|A" come
  // first, so 0x80 is byte 6. Cases holding a zero byte give the length explicitly, as with the 22
  // bytes of the three-line zero-byte case (7 for the first line, 1 for the zero, 7 and 7 for the
  // other lines), because a literal read only up to its first zero byte would lose the rest.
  static const std::vector<PitfallCase> cases = {
      // Clean files.
      {"clean author line", Kind::kAuthor, S("|ﾐﾎﾝﾀﾛｳ|見本 太郎|ミホン タロウ|作家|\r\n"_sj), {},
       {Probe::kAuthor, "ミホン・タロウ"_sj, "", "見本 太郎"_sj}},
      {"clean publisher lines", Kind::kPublisher, S("|12|見本出版\r\n|310|能登\r\n"_sj), {},
       {Probe::kPublisher, kCode123, "", "見本出版"_sj}},
      {"clean label lines", Kind::kLabel, S("|見本出版|ﾐﾎﾝﾌﾞﾝｺ|見本文庫\r\n||ﾐﾎﾝ|見本\r\n"_sj), {},
       {Probe::kLabel, "ミホン・ブンコ"_sj, "見本出版"_sj, "見本文庫"_sj}},

      // Encodings. The plain literals are UTF-8, as an editor saves them.
      {"UTF-8", Kind::kAuthor, "|ﾐﾎﾝ|見本|||\r\n",
       {{1, "utf-8", kError,
         "the file is UTF-8, not Shift-JIS: 1 line holds non-ASCII text, whose keys never "
         "match and whose names reach the catalogue garbled; --convert writes a Shift-JIS "
         "copy"}},
       {Probe::kAuthor, "ミホン"_sj, "", std::nullopt}},
      {"UTF-8 with a byte-order mark", Kind::kAuthor,
       "\xEF\xBB\xBF|ﾐﾎﾝ|見本|||\r\n|ﾀﾛｳ|太郎|||\r\n",
       {{1, "utf-8", kError,
         "the file is UTF-8 with a byte-order mark, not Shift-JIS: 2 lines hold non-ASCII "
         "text, whose keys never match and whose names reach the catalogue garbled; "
         "--convert writes a Shift-JIS copy"}},
       {Probe::kAuthor, "タロウ"_sj, "", std::nullopt}},
      {"UTF-8 mark before ASCII text", Kind::kPublisher, "\xEF\xBB\xBF|12|ABC\r\n",
       {{1, "utf-8", kNote,
         "the file starts with a UTF-8 byte-order mark and is otherwise ASCII: the look-up "
         "reads the mark as text before the first \"|\" (harmless)"}},
       {Probe::kPublisher, kCode123, "", "ABC"}},
      {"UTF-16 with a mark", Kind::kPublisher, Utf16(u"|12|見本\r\n", true, true),
       {{1, "utf-16", kError,
         "the file is UTF-16 (little-endian, with a byte-order mark), not Shift-JIS: the "
         "look-up stops at its first zero byte and finds nothing; 1 line holds non-ASCII "
         "text; --convert writes a Shift-JIS copy"}},
       {Probe::kPublisher, kCode123, "", std::nullopt}},
      {"UTF-16 without a mark", Kind::kPublisher,
       Utf16(u"|13|ABC\r\n|12|見本\r\n", false, false),
       {{2, "utf-16", kError,
         "the file is UTF-16 (big-endian, without a byte-order mark), not Shift-JIS: the "
         "look-up stops at its first zero byte and finds nothing; 1 line holds non-ASCII "
         "text; --convert writes a Shift-JIS copy"}},
       {Probe::kPublisher, kCode123, "", std::nullopt}},
      {"UTF-16 mark alone", Kind::kAuthor, "\xFF\xFE", {}, {}},
      {"byte that starts no character", Kind::kPublisher, "|12|A\x80" "B\r\n",
       {{1, "not-shift-jis", kError,
         "byte 0x80 at byte 6 is not Shift-JIS: keys holding it never match, and names "
         "holding it reach the catalogue garbled"}},
       {Probe::kPublisher, kCode123, "", "A\x80" "B"}},
      {"lead byte without a second byte", Kind::kPublisher, "|12|A\x83 B\r\n",
       {{1, "not-shift-jis", kError,
         "bytes 0x83 0x20 at byte 6 are not Shift-JIS: keys holding them never match, and "
         "names holding them reach the catalogue garbled"}},
       {Probe::kPublisher, kCode123, "", "A\x83 B"}},
      {"line ends inside a character", Kind::kPublisher, "|12|A\x83\r\n",
       {{1, "not-shift-jis", kError,
         "byte 0x83 at byte 6 ends the line inside a double-byte character: keys holding it "
         "never match, and names holding it reach the catalogue garbled"}},
       {Probe::kPublisher, kCode123, "", "A\x83"}},
      {"zero byte", Kind::kPublisher, std::string("|13|B\r\n\0|12|A\r\n|14|C\r\n", 22),
       {{2, "zero-byte", kError,
         "a zero byte ends the text that the look-up reads: the rest of this line and the 1 "
         "line after it are never read"}},
       {Probe::kPublisher, kCode123, "", std::nullopt}},
      {"zero byte inside the last line", Kind::kPublisher, std::string("|12|A\0B", 7),
       {{1, "zero-byte", kError,
         "a zero byte ends the text that the look-up reads: the rest of this line is never "
         "read"}},
       {Probe::kPublisher, kCode123, "", "A"}},

      // Harmless lines.
      {"empty line", Kind::kAuthor, S("|ﾐﾎﾝ|見本|||\r\n\r\n"_sj),
       {{2, "empty-line", kNote, "empty line (harmless)"}},
       {Probe::kAuthor, "ミホン"_sj, "", "見本"_sj}},
      {"line without a separator", Kind::kAuthor, S("# 著者\r\n|ﾐﾎﾝ|見本|||\r\n"_sj),
       {{1, "no-separator", kNote, "no \"|\" in this line: it holds no entry (harmless)"}},
       {Probe::kAuthor, "ミホン"_sj, "", "見本"_sj}},
      {"text before the key", Kind::kAuthor, S("x|ﾐﾎﾝ|見本|||\r\n"_sj),
       {{1, "text-before-key", kNote,
         "the text \"x\" before the first \"|\" is not read by the look-up"}},
       {Probe::kAuthor, "ミホン"_sj, "", "見本"_sj}},

      // The author dictionary's line format.
      {"line runs on into the next", Kind::kAuthor,
       S("|ﾊﾅｺ|花子\r\n|ﾀﾛｳ|太郎|||\r\n"_sj),
       {{1, "unclosed-line", kError,
         "the line does not end with \"|\", so the look-up of \"ﾊﾅｺ\" runs on to line 2 and "
         "gives name \"花子<CR><LF>\", second text \"ﾀﾛｳ\", third text \"太郎\""_sj}},
       {Probe::kAuthor, "ハナコ"_sj, "", "花子\r\n"_sj}},
      {"last line runs on to the end", Kind::kAuthor, S("|ﾊﾅｺ|花子|a|b"_sj),
       {{1, "unclosed-line", kError,
         "the line does not end with \"|\", so the look-up of \"ﾊﾅｺ\" runs on to the end of "
         "the file and gives name \"花子\", second text \"a\", third text \"b<CR><LF>\""_sj}},
       {Probe::kAuthor, "ハナコ"_sj, "", "花子"_sj}},
      {"line ends on a second byte 0x7C", Kind::kAuthor, S("|ﾎﾟ|ポ\r\n|ﾀﾛｳ|太郎|||\r\n"_sj),
       {{1, "unclosed-line", kError,
         "the line ends with the second byte of \"ポ\", not with a \"|\" of its own, and the "
         "look-up of \"ﾎﾟ\" gives name \"<x83>\", second text \"\", third text \"\""_sj}},
       {Probe::kAuthor, "ポ"_sj, "", "\x83"}},
      {"unclosed key", Kind::kAuthor, S("|ﾐﾎﾝ\r\n"_sj),
       {{1, "unformable-key", kError,
         "the key \"|ﾐﾎﾝ\" lacks its closing \"|\", so this line never matches"_sj}},
       {Probe::kAuthor, "ミホン"_sj, "", std::nullopt}},
      {"three separators", Kind::kAuthor, S("|ﾐﾎﾝ|見本|\r\n"_sj),
       {{1, "missing-cells", kNote,
         "the line has 3 \"|\" instead of five: its second and third texts are empty"}},
       {Probe::kAuthor, "ミホン"_sj, "", "見本"_sj}},
      {"four separators", Kind::kAuthor, S("|ﾐﾎﾝ|見本|ﾐﾎﾝ|\r\n"_sj),
       {{1, "missing-cells", kNote,
         "the line has 4 \"|\" instead of five: its third text is empty"}},
       {Probe::kAuthor, "ミホン"_sj, "", "見本"_sj}},
      {"empty name", Kind::kAuthor, S("|ﾐﾎﾝ||ﾐﾎﾝ|作家|\r\n"_sj),
       {{1, "empty-name", kNote,
         "the name cell is empty: a contributor found by this key is left out, and the next "
         "name stored takes its place"}},
       {Probe::kAuthor, "ミホン"_sj, "", ""}},
      // The "|" that closes the key cannot end the entry as well.
      {"key alone", Kind::kAuthor, S("|ﾐﾎﾝ|\r\n|ﾀﾛｳ|太郎|||\r\n"_sj),
       {{1, "unclosed-line", kError,
         "the line ends with the \"|\" that closes its key, so the look-up of \"ﾐﾎﾝ\" runs on "
         "to line 2 and gives name \"<CR><LF>\", second text \"ﾀﾛｳ\", third text \"太郎\""_sj}},
       {Probe::kAuthor, "ミホン"_sj, "", "\r\n"}},
      {"key alone on the last line", Kind::kAuthor, S("|ﾐﾎﾝ|"_sj),
       {{1, "unclosed-line", kError,
         "the line ends with the \"|\" that closes its key, so the look-up of \"ﾐﾎﾝ\" runs on "
         "to the end of the file and gives name \"<CR><LF>\", second text \"\", third text "
         "\"\""_sj}},
       {Probe::kAuthor, "ミホン"_sj, "", "\r\n"}},

      // Keys the look-up never forms.
      {"author key not in dictionary form", Kind::kAuthor,
       S("|ミホン・タロウ|見本 太郎|||\r\n"_sj),
       {{1, "key-form", kError,
         "the key \"ミホン・タロウ\" is not in dictionary form, so it never matches; write it "
         "as \"ﾐﾎﾝﾀﾛｳ\""_sj}},
       {Probe::kAuthor, "ミホン・タロウ"_sj, "", std::nullopt}},
      {"role suffix not in dictionary form", Kind::kAuthor, S("|ﾐﾎﾝ ［監修］|見本|||\r\n"_sj),
       {{1, "key-form", kError,
         "the key \"ﾐﾎﾝ ［監修］\" is not in dictionary form, so it never matches; write it "
         "as \"ﾐﾎﾝ[監修]\""_sj}},
       {Probe::kAuthor, "ミホン ［監修］"_sj, "", std::nullopt}},
      {"label key not in dictionary form", Kind::kLabel,
       S("|見本出版|ミホン・ブンコ|見本文庫\r\n"_sj),
       {{1, "key-form", kError,
         "the label key \"ミホン・ブンコ\" is not in dictionary form, so it never matches; "
         "write it as \"ﾐﾎﾝﾌﾞﾝｺ\""_sj}},
       {Probe::kLabel, "ミホン・ブンコ"_sj, "見本出版"_sj, std::nullopt}},
      {"label line without the label key's closing separator", Kind::kLabel,
       S("|見本出版|ﾐﾎﾝﾌﾞﾝｺ\r\n"_sj),
       {{1, "unformable-key", kError,
         "the key \"|見本出版|ﾐﾎﾝﾌﾞﾝｺ\" lacks its closing \"|\", so this line never matches"_sj}},
       {Probe::kLabel, "ミホン・ブンコ"_sj, "見本出版"_sj, std::nullopt}},
      {"publisher code without its closing separator", Kind::kPublisher, "|12\r\n",
       {{1, "unformable-key", kError,
         "the key \"|12\" lacks its closing \"|\", so this line never matches"}},
       {Probe::kPublisher, kCode123, "", std::nullopt}},
      {"full-width publisher code", Kind::kPublisher, S("|１２|見本出版\r\n"_sj),
       {{1, "publisher-code", kError,
         "the code \"１２\" is not 2 to 6 ASCII digits; the look-up tries only those, so "
         "this line is never used; write \"12\""_sj}},
       {Probe::kPublisher, kCode123, "", std::nullopt}},
      {"seven-digit publisher code", Kind::kPublisher, "|1234567|G\r\n",
       {{1, "publisher-code", kError,
         "the code \"1234567\" is not 2 to 6 ASCII digits; the look-up tries only those, so "
         "this line is never used"}},
       {Probe::kPublisher, kCode123, "", std::nullopt}},
      {"one-digit publisher code", Kind::kPublisher, "|1|A\r\n",
       {{1, "publisher-code", kError,
         "the code \"1\" is not 2 to 6 ASCII digits; the look-up tries only those, so this "
         "line is never used"}},
       {Probe::kPublisher, kCode123, "", std::nullopt}},

      // Keys found before their own line.
      {"duplicate author key", Kind::kAuthor, S("|ﾐﾎﾝ|見本|||\r\n|ﾐﾎﾝ|別|||\r\n"_sj),
       {{2, "shadowed-key", kError,
         "line 1 has the same key, and the look-up finds it first: this line is never used"}},
       {Probe::kAuthor, "ミホン"_sj, "", "見本"_sj}},
      {"author key inside another line's cells", Kind::kAuthor,
       S("|ﾀﾞﾐ|ﾐﾅﾄ|x|y|\r\n|ﾐﾅﾄ|湊|||\r\n"_sj),
       {{2, "shadowed-key", kError,
         "the look-up finds \"|ﾐﾅﾄ|\" first inside line 1 and gives name \"x\", second text "
         "\"y\", third text \"\": this line is never used"_sj}},
       {Probe::kAuthor, "ミナト"_sj, "", "x"}},
      {"author key across a character boundary", Kind::kAuthor,
       S("|ﾀﾞﾐ|名ポﾐﾅﾄ|x|y|\r\n|ﾐﾅﾄ|湊|||\r\n"_sj),
       {{2, "shadowed-key", kError,
         "the look-up finds \"|ﾐﾅﾄ|\" first in line 1, where a \"|\" is the second byte of "
         "\"ポ\", and gives name \"x\", second text \"y\", third text \"\": this line is never "
         "used"_sj}},
       {Probe::kAuthor, "ミナト"_sj, "", "x"}},
      {"shorter publisher code", Kind::kPublisher, "|123|B\r\n|12|A\r\n",
       {{1, "shadowed-code", kError,
         "the shorter code \"12\" of line 2 is tried first for every publisher code that "
         "starts with \"123\", so this line is never used"}},
       {Probe::kPublisher, kCode123, "", "A"}},
      {"duplicate publisher code", Kind::kPublisher, "|12|A\r\n|12|B\r\n",
       {{2, "shadowed-key", kError,
         "line 1 has the same key, and the look-up finds it first: this line is never used"}},
       {Probe::kPublisher, kCode123, "", "A"}},
      {"publisher code inside another line", Kind::kPublisher, "|1|12|A\r\n|12|B\r\n",
       {{1, "publisher-code", kError,
         "the code \"1\" is not 2 to 6 ASCII digits; the look-up tries only those, so this "
         "line is never used"},
        {1, "separator-in-value", kError,
         "the publisher name \"12|A\" holds \"|\": the look-up takes everything after the key "
         "up to the end of the line, \"|\" included"},
        {2, "shadowed-key", kError,
         "the look-up finds \"|12|\" first inside line 1 and gives the publisher name \"A\": "
         "this line is never used"}},
       {Probe::kPublisher, kCode123, "", "A"}},
      {"duplicate label key", Kind::kLabel, S("|見本出版|ﾐﾎﾝ|A\r\n|見本出版|ﾐﾎﾝ|B\r\n"_sj),
       {{2, "shadowed-key", kError,
         "line 1 has the same key, and the look-up finds it first: this line is never used"}},
       {Probe::kLabel, "ミホン"_sj, "見本出版"_sj, "A"}},
      {"label key inside another line", Kind::kLabel,
       S("|x|見本出版|ﾐﾎﾝ|A\r\n|見本出版|ﾐﾎﾝ|B\r\n"_sj),
       {{1, "separator-in-value", kError,
         "the label \"ﾐﾎﾝ|A\" holds \"|\": the look-up takes everything after the key up to "
         "the end of the line, \"|\" included"_sj},
        {2, "shadowed-key", kError,
         "the look-up finds \"|見本出版|ﾐﾎﾝ|\" first inside line 1 and gives the label \"A\": "
         "this line is never used"_sj}},
       {Probe::kLabel, "ミホン"_sj, "見本出版"_sj, "A"}},

      // Values that reach the catalogue as they stand.
      {"blank after an author's name", Kind::kAuthor, S("|ﾐﾎﾝ|見本 |||\r\n"_sj),
       {{1, "blank-around-value", kError,
         "the name \"見本 \" ends with a blank, which the look-up keeps: it reaches the "
         "catalogue"_sj}},
       {Probe::kAuthor, "ミホン"_sj, "", "見本 "_sj}},
      {"ideographic space before a second text", Kind::kAuthor,
       S("|ﾐﾎﾝ|見本|　ミホン||\r\n"_sj),
       {{1, "blank-around-value", kError,
         "the second text \"　ミホン\" begins with a blank, which the look-up keeps: it "
         "reaches the catalogue"_sj}},
       {Probe::kAuthor, "ミホン"_sj, "", "見本"_sj}},
      {"tab around a third text", Kind::kAuthor, S("|ﾐﾎﾝ|見本||\t作家\t|\r\n"_sj),
       {{1, "blank-around-value", kError,
         "the third text \"<TAB>作家<TAB>\" begins and ends with a blank, which the look-up "
         "keeps: it reaches the catalogue"_sj}},
       {Probe::kAuthor, "ミホン"_sj, "", "見本"_sj}},
      {"blank after a publisher name", Kind::kPublisher, S("|12|見本出版 \r\n"_sj),
       {{1, "blank-around-value", kError,
         "the publisher name \"見本出版 \" ends with a blank, which the look-up keeps: it "
         "reaches the catalogue"_sj}},
       {Probe::kPublisher, kCode123, "", "見本出版 "_sj}},
      {"closing separator after a publisher name", Kind::kPublisher, S("|12|見本出版|\r\n"_sj),
       {{1, "separator-in-value", kError,
         "the publisher name \"見本出版|\" holds \"|\": the look-up takes everything after the "
         "key up to the end of the line, \"|\" included"_sj}},
       {Probe::kPublisher, kCode123, "", "見本出版|"_sj}},
      {"closing separator after a label", Kind::kLabel, S("|見本出版|ﾐﾎﾝ|見本文庫|\r\n"_sj),
       {{1, "separator-in-value", kError,
         "the label \"見本文庫|\" holds \"|\": the look-up takes everything after the key up to "
         "the end of the line, \"|\" included"_sj}},
       {Probe::kLabel, "ミホン"_sj, "見本出版"_sj, "見本文庫|"_sj}},
      // A "|" that is only the second byte of "ポ" separates nothing.
      {"second byte 0x7C inside a cell", Kind::kLabel, S("|能登ポ社|ﾎﾟｹｯﾄ|ポケット\r\n"_sj), {},
       {Probe::kLabel, "ポケット"_sj, "能登ポ社"_sj, "ポケット"_sj}},
  };
  return cases;
}

// Runs the plug-in's own look-up on the text and reduces its answer to one optional text, so every
// probe can be compared with gives.
std::optional<Text> Confirm(const Confirmation& confirmation, std::string_view text) {
  switch (confirmation.probe) {
    case Probe::kAuthor:
      // The name is given as a page would show it and the look-up forms the key: in the clean case
      // "ミホン・タロウ" finds the key "ﾐﾎﾝﾀﾛｳ" and gives "見本 太郎". Only the entry's name is compared; its
      // second and third texts are not.
      if (std::optional<AuthorEntry> entry = LookUpAuthor(text, confirmation.name)) {
        return entry->name;
      }
      return std::nullopt;
    case Probe::kPublisher:
      // Given the whole ISBN, the look-up tries codes of 2 to 6 digits from its publisher code,
      // shortest first: with "|123|B" and "|12|A" in the file it gives "A" for kCode123.
      return LookUpPublisherName(text, confirmation.name);
    case Probe::kLabel:
      // Labels are keyed by publisher and label together, so the same label key under two
      // publishers gives two different values.
      return LookUpLabel(text, confirmation.publisher, confirmation.name);
    // kNone cases are skipped by the caller, so this branch only keeps the switch complete.
    case Probe::kNone:
      break;
  }
  return std::nullopt;
}

// Runs the checker with the case's own file name, which every finding must carry back, and
// compares every field but shown_line. The ASSERT on the count returns from this helper only, so a
// count mismatch skips the element checks without indexing past either vector, and the caller
// still goes on to the other search mode.
void ExpectFindings(const PitfallCase& c, Search search) {
  const std::vector<Finding> findings =
      CheckDictionary(c.kind, FileName(c.kind), c.contents, Language::kEnglish, search);
  ASSERT_EQ(findings.size(), c.findings.size());
  for (std::size_t i = 0; i < findings.size(); ++i) {
    EXPECT_EQ(findings[i].file, FileName(c.kind));
    EXPECT_EQ(findings[i].line, c.findings[i].line);
    EXPECT_EQ(findings[i].kind, c.findings[i].kind);
    EXPECT_EQ(findings[i].severity, c.findings[i].severity);
    EXPECT_EQ(findings[i].message, c.findings[i].message);
  }
}

// Each pitfall found both ways the checker can ask the look-up, and the
// look-up itself saying the same.
TEST(DictionaryCheckTest, OneFindingPerPitfall) {
  // Each case runs with both search modes, and SCOPED_TRACE puts the case and the mode in any
  // failure message.
  for (const PitfallCase& c : PitfallCases()) {
    SCOPED_TRACE(c.what);
    {
      SCOPED_TRACE("indexed");
      ExpectFindings(c, Search::kIndexed);
    }
    {
      SCOPED_TRACE("every line");
      ExpectFindings(c, Search::kEveryLine);
    }
    // Cases with probe kNone, such as the lone UTF-16 mark, check only the findings.
    if (c.confirmation.probe != Probe::kNone) {
      // The look-up gets the same bytes the checker saw, so its answer tests the finding's claim:
      // in the zero-byte case it gives nothing, since "|12|A" lies after the zero byte and the
      // line before it holds code 13, which code 123 does not start with.
      const std::optional<Text> gives =
          Confirm(c.confirmation, DictionaryText(std::string(c.contents)));
      EXPECT_EQ(gives, c.confirmation.gives);
    }
  }
}

// What the finding says the look-up does after the line is fixed as it
// suggests: the key-form suggestion makes the name match.
TEST(DictionaryCheckTest, SuggestedFormsMatch) {
  // CheckDictionary is called here without a Search argument, so its default mode is used.
  const std::string author = S("|ﾐﾎﾝﾀﾛｳ|見本 太郎|||\r\n"_sj);
  EXPECT_TRUE(CheckDictionary(Kind::kAuthor, "a", author, Language::kEnglish).empty());
  // The key "ﾐﾎﾝﾀﾛｳ" is the form the key-form finding names for "ミホン・タロウ", and the look-up finds
  // it from the page form.
  ASSERT_TRUE(LookUpAuthor(DictionaryText(author), "ミホン・タロウ"_sj));
  const std::string publisher = "|12|A\r\n";
  // With the code written as ASCII "12", the form the publisher-code finding names, the ISBN's
  // look-up gives "A".
  EXPECT_EQ(LookUpPublisherName(DictionaryText(publisher), kCode123), "A");
}

// Both findings are on the second line, whose code is full-width and whose name starts with a tab;
// the shown line writes that tab as <TAB>.
TEST(DictionaryCheckTest, ShownLineIsTheLineMadeVisible) {
  const std::vector<Finding> findings = CheckDictionary(
      Kind::kPublisher, "PubDB.dat", S("|12|A\r\n|１２|\t見本\r\n"_sj), Language::kEnglish);
  ASSERT_EQ(findings.size(), 2u);
  EXPECT_EQ(findings[0].shown_line, "|１２|<TAB>見本"_sj);
  // A formatted finding reads file:line: severity [kind] message, then " -- line: " and the shown
  // line.
  EXPECT_EQ(FormatFinding(findings[1], Language::kEnglish),
            "PubDB.dat:2: error [blank-around-value] the publisher name \"<TAB>見本\" begins "
            "with a blank, which the look-up keeps: it reaches the catalogue -- line: "
            "|１２|<TAB>見本"_sj);
}

// Of the four lines the second is the only one without a finding: the first has a key not in
// dictionary form, the third repeats the second's key and the fourth is empty, giving three
// findings.
TEST(DictionaryCheckTest, JapaneseMessagesKeepTheSamePrefix) {
  const std::string contents = S("|ミホン|見本|||\r\n|ﾀﾛｳ|太郎|||\r\n|ﾀﾛｳ|別|||\r\n\r\n"_sj);
  const std::vector<Finding> findings =
      CheckDictionary(Kind::kAuthor, "AuthDB.dat", contents, Language::kJapanese);
  ASSERT_EQ(findings.size(), 3u);
  // In Japanese only the message and the label before the shown line change; the file, line,
  // severity and kind read as in English.
  EXPECT_EQ(FormatFinding(findings[0], Language::kJapanese),
            "AuthDB.dat:1: error [key-form] キー「ミホン」が辞書形ではないため一致しません。"
            "辞書形は「ﾐﾎﾝ」です -- 行: |ミホン|見本|||"_sj);
  EXPECT_EQ(FormatFinding(findings[1], Language::kJapanese),
            "AuthDB.dat:3: error [shadowed-key] 2行目に同じキーがあり、検索はそちらを先に見つけ"
            "ます。この行は使われません -- 行: |ﾀﾛｳ|別|||"_sj);
  // An empty line shows no line.
  EXPECT_EQ(FormatFinding(findings[2], Language::kJapanese),
            "AuthDB.dat:4: note [empty-line] 空行です（無害）"_sj);
}

// The kind is read from the file name after the last / or backslash, in any letter case; a name
// with a further extension, or a path ending in a separator, gives no kind.
TEST(DictionaryCheckTest, KindOfFileByNameInAnyCase) {
  EXPECT_EQ(KindOfFile("work/AuthDB.dat"), Kind::kAuthor);
  EXPECT_EQ(KindOfFile("C:\\work\\pubdb.DAT"), Kind::kPublisher);
  EXPECT_EQ(KindOfFile("LabelsDB.dat"), Kind::kLabel);
  EXPECT_EQ(KindOfFile("LabelsDB.dat.sjis"), std::nullopt);
  EXPECT_EQ(KindOfFile("work/"), std::nullopt);
}

// mark is whether DetectEncoding should report a byte-order mark.
struct EncodingCase {
  const char* what;
  std::string contents;
  Encoding encoding;
  bool mark;
};

// The rows mark the edges of detection: empty and pure ASCII count as Shift-JIS, a UTF-8 sequence
// cut short makes the whole file Shift-JIS, one zero byte does not make a file UTF-16, and UTF-16
// little-endian is recognised with or without a mark.
TEST(EncodingTest, Detection) {
  const EncodingCase cases[] = {
      {"Shift-JIS", S("|ﾐﾎﾝ|見本|||\r\n"_sj), Encoding::kShiftJis, false},
      {"ASCII", "|12|A\r\n", Encoding::kShiftJis, false},
      {"empty", "", Encoding::kShiftJis, false},
      {"UTF-8", "|見本|\r\n", Encoding::kUtf8, false},
      {"UTF-8 mark", "\xEF\xBB\xBF|12|A\r\n", Encoding::kUtf8, true},
      {"UTF-8 cut short is not UTF-8", "|見\xE6\x9C", Encoding::kShiftJis, false},
      {"UTF-16LE mark", Utf16(u"|12|見本", true, true), Encoding::kUtf16LittleEndian, true},
      {"UTF-16BE mark", Utf16(u"|12|", false, true), Encoding::kUtf16BigEndian, true},
      {"UTF-16LE", Utf16(u"|12|見本出版\r\n", true, false), Encoding::kUtf16LittleEndian,
       false},
      {"Shift-JIS with one zero byte", std::string("|12|AB\0CD\r\n", 11), Encoding::kShiftJis,
       false},
  };
  // The streamed label names the row; both the encoding and the mark flag must match.
  for (const EncodingCase& c : cases) {
    const DetectedEncoding detected = DetectEncoding(c.contents);
    EXPECT_EQ(detected.encoding, c.encoding) << c.what;
    EXPECT_EQ(detected.byte_order_mark, c.mark) << c.what;
  }
}

TEST(ConvertTest, ShiftJisCopyWithTheCharactersCodePage932Lacks) {
  // Three lines: a CR LF ends the first, a lone CR the second, and the LF ends the third, where
  // the emoji sits; the mark at the front is dropped from the copy.
  const std::string utf8 = "\xEF\xBB\xBF|ﾐﾎﾝ|見本|é|\r\n|ﾀﾛｳ|\r|😀|\n";
  // ShiftJisOfCodePoint supplies each character's code page 932 bytes; a character it cannot give
  // is written as "?" and listed in unheld with its line and code point.
  const Conversion conversion =
      ConvertToShiftJis(utf8, DetectEncoding(utf8), ShiftJisOfCodePoint);
  EXPECT_EQ(conversion.bytes, "|ﾐﾎﾝ|見本|?|\r\n|ﾀﾛｳ|\r|?|\n"_sj);
  ASSERT_EQ(conversion.unheld.size(), 2u);
  EXPECT_EQ(conversion.unheld[0].line, 1u);
  EXPECT_EQ(conversion.unheld[0].code_point, U'é');
  EXPECT_EQ(conversion.unheld[1].line, 3u);  // a lone CR ends line 2
  EXPECT_EQ(conversion.unheld[1].code_point, U'😀');
  // UnheldMessage starts with file:line like a finding, then names the code point in U+ form.
  EXPECT_EQ(UnheldMessage("AuthDB.dat", conversion.unheld[1], Language::kEnglish),
            "AuthDB.dat:3: U+1F600 cannot be held by code page 932; the copy has \"?\" in its "
            "place");

  // From UTF-16 with a mark, every character here has a Shift-JIS form, so nothing is unheld and
  // the copy equals the Shift-JIS literal.
  const std::string utf16 = Utf16(u"|12|見本出版\r\n", true, true);
  const Conversion from_utf16 =
      ConvertToShiftJis(utf16, DetectEncoding(utf16), ShiftJisOfCodePoint);
  EXPECT_EQ(from_utf16.bytes, "|12|見本出版\r\n"_sj);
  EXPECT_TRUE(from_utf16.unheld.empty());
  // The copy checks clean and the look-up finds its name.
  EXPECT_TRUE(
      CheckDictionary(Kind::kPublisher, "p", from_utf16.bytes, Language::kEnglish).empty());
  // The copy reads back through the look-up to the same name, "見本出版", that the UTF-16 file held.
  EXPECT_EQ(LookUpPublisherName(DictionaryText(from_utf16.bytes), kCode123), "見本出版"_sj);
}

// The report's lines come in a fixed order: the name, its dictionary form, then the author,
// publisher and label results, with, when no publisher is given, one label line per publisher
// whose label key matches.
TEST(LookUpReportTest, WhatEachDictionaryReturns) {
  DictionaryFiles files;
  files.author = S("|ﾀﾞﾐ|ﾀﾞﾐ|||\r\n|ﾐﾎﾝ|見本|ミホン|作家|\r\n"_sj);
  files.publisher = "|12|A\r\n|123|B\r\n";
  files.label = S("|見本出版|ﾐﾎﾝ|見本文庫\r\n|別出版|ﾐﾎﾝ|別文庫\r\n"_sj);
  // A katakana name is not a code, so the publisher line only says the publisher dictionary is not
  // searched by it.
  EXPECT_EQ(LookUpReport("ミホン"_sj, std::nullopt, files, Language::kEnglish),
            (std::vector<Text>{
                Text("name: ミホン"_sj),
                Text("dictionary form: ﾐﾎﾝ"_sj),
                Text("AuthDB.dat: \"|ﾐﾎﾝ|\" found in line 2: name \"見本\", second text "
                     "\"ミホン\", third text \"作家\""_sj),
                Text("PubDB.dat: \"ミホン\" is not a code: the publisher dictionary is looked "
                     "up by the publisher code of an ISBN"_sj),
                Text("LabelsDB.dat: \"|見本出版|ﾐﾎﾝ|\" found in line 1: label \"見本文庫\""_sj),
                Text("LabelsDB.dat: \"|別出版|ﾐﾎﾝ|\" found in line 2: label \"別文庫\""_sj),
            }));
  EXPECT_EQ(LookUpReport(kCode123, std::nullopt, files, Language::kEnglish)[3],
            "PubDB.dat: \"|12|\" found in line 1: publisher \"A\"");
  // Resetting the author file leaves an empty optional, reported as no such file; with a publisher
  // given, the label look-up tries only that publisher's key.
  files.author.reset();
  const std::vector<Text> report =
      LookUpReport("ミホン"_sj, "無い出版"_sj, files, Language::kEnglish);
  EXPECT_EQ(report[2], "AuthDB.dat: no such file (the same as an empty dictionary)");
  // A label key not found under the given publisher leaves the label as the page gives it.
  EXPECT_EQ(report[4],
            "LabelsDB.dat: \"|無い出版|ﾐﾎﾝ|\" not found: the label stays as the page gives it"_sj);
}

}  // namespace
}  // namespace orvel::check
