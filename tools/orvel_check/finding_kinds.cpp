/*
 * Holds the table of finding kinds: each constant pairs a stable name and a severity with two
 * message builders, one English and one Japanese, that turn that kind's facts into a sentence.
 * Helpers in the anonymous namespace spell counts, hex bytes, look-up results and value names for
 * both languages. A rule passes a kind and its facts to FindingList::Add, which picks the builder
 * by the list's language and stores the message beside the line made visible. InLineOrder then
 * sorts the collected findings by line and hands the vector over.
 */
#include "tools/orvel_check/finding_kinds.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "text/message_text.h"
#include "tools/orvel_check/author_values.h"

namespace orvel::check {

namespace {

// A complete author line has five "|": one before the key and one after each of the key, the name,
// the second text and the third text. kMissingCells measures a short line against this count.
constexpr std::size_t kAuthorLineSeparators = 5;

std::string Number(std::size_t number) { return std::to_string(number); }

// "1 line", "2 lines".
std::string Lines(std::size_t count) { return Number(count) + (count == 1 ? " line" : " lines"); }

// "0x83 0x20".
Text Hex(std::string_view bytes) {
  Text hex;
  for (char byte : bytes) {
    char name[8];
    // Each byte is printed as "0x" and two uppercase hex digits, with a space before every byte
    // but the first. The unsigned cast keeps a byte at or above 0x80 from sign-extending into a
    // long negative number. " 0xHH" plus its terminator is six characters, so the eight-byte
    // buffer always holds one entry.
    std::snprintf(name, sizeof(name), "%s0x%02X", hex.empty() ? "" : " ",
                  static_cast<unsigned char>(byte));
    hex += name;
  }
  return hex;
}

// Describes what a look-up gives, in the words of a message: an author result hands all three
// texts to AuthorValues, while a publisher or a label result quotes only its name.
Text GivesEnglish(const LookUpResult& gives) {
  switch (gives.dictionary) {
    case DictionaryKind::kAuthor:
      return AuthorValues(gives.name, gives.second_text, gives.third_text, Language::kEnglish);
    case DictionaryKind::kPublisher:
      return Cat({"the publisher name ", Quote(gives.name)});
    case DictionaryKind::kLabel:
      // The label case leaves the switch so that the return below it is the path every case that
      // is not handled above takes, and the function returns on all paths.
      break;
  }
  return Cat({"the label ", Quote(gives.name)});
}

Text GivesJapanese(const LookUpResult& gives) {
  switch (gives.dictionary) {
    case DictionaryKind::kAuthor:
      return AuthorValues(gives.name, gives.second_text, gives.third_text, Language::kJapanese);
    case DictionaryKind::kPublisher:
      return Cat({"出版者名"_sj, QuoteJapanese(gives.name)});
    case DictionaryKind::kLabel:
      break;
  }
  return Cat({"レーベル名"_sj, QuoteJapanese(gives.name)});
}

// Publisher and label lines have a single value, so cell matters only for authors: 1 is the name,
// 2 the second text, and any other number is called the third text.
std::string_view ValueNameEnglish(const ValueFacts& value) {
  if (value.dictionary == DictionaryKind::kPublisher) return "the publisher name";
  if (value.dictionary == DictionaryKind::kLabel) return "the label";
  if (value.cell == 1) return "the name";
  if (value.cell == 2) return "the second text";
  return "the third text";
}

std::string_view ValueNameJapanese(const ValueFacts& value) {
  if (value.dictionary == DictionaryKind::kPublisher) return "出版者名"_sj;
  if (value.dictionary == DictionaryKind::kLabel) return "レーベル名"_sj;
  if (value.cell == 1) return "名前"_sj;
  if (value.cell == 2) return "第2テキスト"_sj;
  return "第3テキスト"_sj;
}

// Why an author entry has no end of its own.
std::string_view UnclosedReasonEnglish(bool key_only) {
  // Both phrases end mid-sentence ("so", or the Japanese clause ending in "ため"/"ので") because
  // kUnclosedLine goes on with what the look-up does as a result.
  return key_only ? "the line ends with the \"|\" that closes its key, so"
                  : "the line does not end with \"|\", so";
}

std::string_view UnclosedReasonJapanese(bool key_only) {
  return key_only ? "行末の「|」はキーを閉じるものなので"_sj : "行末が「|」ではないため"_sj;
}

}  // namespace

// The UTF-16 message gives the byte order and whether a mark was found, then counts the lines with
// non-ASCII text; noun and verb follow the count, so 1 reads "1 line holds" and 3 reads "3 lines
// hold".
const FindingKind<UnicodeFileFacts> kUtf16 = {
    .name = "utf-16",
    .severity = Severity::kError,
    .english =
        [](const UnicodeFileFacts& f) {
          return Cat(
              {"the file is UTF-16 (", f.little_endian ? "little-endian" : "big-endian",
               f.byte_order_mark ? ", with a byte-order mark" : ", without a byte-order mark",
               "), not Shift-JIS: the look-up stops at its first zero byte and finds "
               "nothing; ",
               Lines(f.non_ascii_lines), f.non_ascii_lines == 1 ? " holds" : " hold",
               " non-ASCII text; --convert writes a Shift-JIS copy"});
        },
    .japanese =
        [](const UnicodeFileFacts& f) {
          return Cat(
              {"ファイルがShift-JISではなくUTF-16（"_sj,
               f.little_endian ? "リトルエンディアン"_sj : "ビッグエンディアン"_sj,
               f.byte_order_mark ? "、BOMあり"_sj : "、BOMなし"_sj,
               "）です。検索は最初のゼロバイトで読むのをやめ、何も見つけません。ASCII以外の文字を含む行は"_sj,
               Number(f.non_ascii_lines), "行です。--convert でShift-JISの複製を作れます"_sj});
        },
};

// Unlike the UTF-16 text, this one says nothing of the look-up stopping: it tells that keys in
// non-ASCII lines fail and names arrive garbled. The mark is mentioned only when byte_order_mark
// is set.
const FindingKind<UnicodeFileFacts> kUtf8 = {
    .name = "utf-8",
    .severity = Severity::kError,
    .english =
        [](const UnicodeFileFacts& f) {
          return Cat({"the file is UTF-8", f.byte_order_mark ? " with a byte-order mark" : "",
                      ", not Shift-JIS: ", Lines(f.non_ascii_lines),
                      f.non_ascii_lines == 1 ? " holds" : " hold",
                      " non-ASCII text, whose keys never match and whose names reach the catalogue "
                      "garbled; --convert writes a Shift-JIS copy"});
        },
    .japanese =
        [](const UnicodeFileFacts& f) {
          return Cat(
              {"ファイルがShift-JISではなくUTF-8"_sj, f.byte_order_mark ? "（BOMあり）"_sj : ""_sj,
               "です。ASCII以外の文字を含む"_sj, Number(f.non_ascii_lines),
               "行のキーは一致せず、名前は文字化けして目録に入ります。--convert でShift-JISの複製を作れます"_sj});
        },
};

// Shares the name "utf-8" with kUtf8 but is only a note: an ASCII file behind a UTF-8 mark still
// works, since the mark sits before the first "|".
const FindingKind<NoFacts> kUtf8MarkOnly = {
    .name = "utf-8",
    .severity = Severity::kNote,
    .english = [](const NoFacts&) -> Text {
      return "the file starts with a UTF-8 byte-order mark and is otherwise ASCII: the look-up "
             "reads the mark as text before the first \"|\" (harmless)";
    },
    .japanese =
        [](const NoFacts&) {
          return Text(
              "ファイルの先頭にUTF-8のBOMがあります（ほかはASCIIだけです）。検索はBOMを最初の「|」より前の文字として読み飛ばします（無害）"_sj);
        },
};

// bytes holds one byte or a lead byte with the one after it; the English wording takes singular or
// plural from that size. line_ends wins over both and gets its own wording, whatever the size.
const FindingKind<NotShiftJisFacts> kNotShiftJis = {
    .name = "not-shift-jis",
    .severity = Severity::kError,
    .english =
        [](const NotShiftJisFacts& f) {
          const bool one = f.bytes.size() == 1;
          return Cat({one ? "byte " : "bytes ", Hex(f.bytes), " at byte ", Number(f.column),
                      f.line_ends ? " ends the line inside a double-byte character"
                      : one       ? " is not Shift-JIS"
                                  : " are not Shift-JIS",
                      one ? ": keys holding it never match, and names holding it reach the "
                            "catalogue garbled"
                          : ": keys holding them never match, and names holding them reach the "
                            "catalogue garbled"});
        },
    .japanese =
        [](const NotShiftJisFacts& f) {
          // Japanese needs no plural, so this builder branches only on line_ends and puts the
          // column first.
          return Cat({Number(f.column), "バイト目の "_sj, Hex(f.bytes),
                      f.line_ends ? " で行が2バイト文字の途中で終わっています"_sj
                                  : " はShift-JISではありません"_sj,
                      "。これを含むキーは一致せず、名前は文字化けして目録に入ります"_sj});
        },
};

// With lines_after at 0 the zero byte is on the last line and only the rest of that line is lost;
// otherwise the count is added, so 2 reads "the rest of this line and the 2 lines after it are
// never read".
const FindingKind<ZeroByteFacts> kZeroByte = {
    .name = "zero-byte",
    .severity = Severity::kError,
    .english =
        [](const ZeroByteFacts& f) {
          return Cat({"a zero byte ends the text that the look-up reads: the rest of this line ",
                      f.lines_after == 0
                          ? "is never read"
                          : Cat({"and the ", Lines(f.lines_after), " after it are never read"})});
        },
    .japanese =
        [](const ZeroByteFacts& f) {
          if (f.lines_after == 0) {
            return Text(
                "ゼロバイトがあり、検索はここで読むのをやめます。この行の残りは読まれません"_sj);
          }
          return Cat({"ゼロバイトがあり、検索はここで読むのをやめます。この行の残りと、その後の"_sj,
                      Number(f.lines_after), "行は読まれません"_sj});
        },
};

// Empty lines and lines with no "|" are notes, not errors: they hold no entry, so no look-up is
// lost by them.
const FindingKind<NoFacts> kEmptyLine = {
    .name = "empty-line",
    .severity = Severity::kNote,
    .english = [](const NoFacts&) -> Text { return "empty line (harmless)"; },
    .japanese = [](const NoFacts&) { return Text("空行です（無害）"_sj); },
};

const FindingKind<NoFacts> kNoSeparator = {
    .name = "no-separator",
    .severity = Severity::kNote,
    .english = [](const NoFacts&) -> Text {
      return "no \"|\" in this line: it holds no entry (harmless)";
    },
    .japanese = [](const NoFacts&) { return Text("「|」のない行で、項目はありません（無害）"_sj); },
};

// A note for any text standing before a line's first "|"; the text is quoted made visible so that
// blanks in it show.
const FindingKind<TextBeforeKeyFacts> kTextBeforeKey = {
    .name = "text-before-key",
    .severity = Severity::kNote,
    .english =
        [](const TextBeforeKeyFacts& f) {
          return Cat(
              {"the text ", Quote(f.text), " before the first \"|\" is not read by the look-up"});
        },
    .japanese =
        [](const TextBeforeKeyFacts& f) {
          return Cat({"最初の「|」より前の"_sj, QuoteJapanese(f.text), "は検索で読まれません"_sj});
        },
};

// key runs from the first "|" to the end of the line, so the quoted text includes the opening "|"
// and has no closing one.
const FindingKind<UnformableKeyFacts> kUnformableKey = {
    .name = "unformable-key",
    .severity = Severity::kError,
    .english =
        [](const UnformableKeyFacts& f) {
          return Cat(
              {"the key ", Quote(f.key), " lacks its closing \"|\", so this line never matches"});
        },
    .japanese =
        [](const UnformableKeyFacts& f) {
          return Cat({"キー"_sj, QuoteJapanese(f.key),
                      "を閉じる「|」がないため、この行は一致しません"_sj});
        },
};

// Serves author keys and label keys alike; label only changes the opening words, and form is the
// key rewritten in dictionary form, which the message offers as what to write.
const FindingKind<KeyFormFacts> kKeyForm = {
    .name = "key-form",
    .severity = Severity::kError,
    .english =
        [](const KeyFormFacts& f) {
          return Cat({f.label ? "the label key " : "the key ", Quote(f.key),
                      " is not in dictionary form, so it never matches; write it as ",
                      Quote(f.form)});
        },
    .japanese =
        [](const KeyFormFacts& f) {
          return Cat({f.label ? "レーベルキー"_sj : "キー"_sj, QuoteJapanese(f.key),
                      "が辞書形ではないため一致しません。辞書形は"_sj, QuoteJapanese(f.form),
                      "です"_sj});
        },
};

// The "write ..." part is added only when fixed holds a value; otherwise an empty Text adds
// nothing and the message ends at "never used".
const FindingKind<PublisherCodeFacts> kPublisherCode = {
    .name = "publisher-code",
    .severity = Severity::kError,
    .english =
        [](const PublisherCodeFacts& f) {
          return Cat({"the code ", Quote(f.code),
                      " is not 2 to 6 ASCII digits; the look-up tries only those, so this line is "
                      "never used",
                      f.fixed ? Cat({"; write ", Quote(*f.fixed)}) : Text()});
        },
    .japanese =
        [](const PublisherCodeFacts& f) {
          return Cat(
              {"コード"_sj, QuoteJapanese(f.code),
               "が半角数字2～6桁ではありません。検索はそれしか試さないため、この行は使われません"_sj,
               f.fixed ? Cat({"。"_sj, QuoteJapanese(*f.fixed), "と書いてください"_sj}) : Text()});
        },
};

// Three cases, tested in this order: without found_here the look-up does not find the key on this
// line and only the run-on is told; with ends_on_second_byte_of the final "|" is the second byte
// of the last character; otherwise the entry runs to end_line, or to the end of the file when that
// is empty.
const FindingKind<UnclosedLineFacts> kUnclosedLine = {
    .name = "unclosed-line",
    .severity = Severity::kError,
    .english =
        [](const UnclosedLineFacts& f) {
          if (!f.found_here) {
            return Cat({UnclosedReasonEnglish(f.key_only),
                        " an entry found here runs on into the next line"});
          }
          // This case does not use the key_only reason: the line does end with a "|" byte, but
          // that byte belongs to a double-byte character, so the message names the character
          // instead.
          if (f.ends_on_second_byte_of) {
            return Cat({"the line ends with the second byte of ", Quote(*f.ends_on_second_byte_of),
                        ", not with a \"|\" of its own, and the look-up of ", Quote(f.key),
                        " gives ", GivesEnglish(*f.found_here)});
          }
          return Cat(
              {UnclosedReasonEnglish(f.key_only), " the look-up of ", Quote(f.key), " runs on to ",
               f.end_line ? Cat({"line ", Number(*f.end_line)}) : Text("the end of the file"),
               " and gives ", GivesEnglish(*f.found_here)});
        },
    .japanese =
        [](const UnclosedLineFacts& f) {
          if (!f.found_here) {
            return Cat({UnclosedReasonJapanese(f.key_only),
                        "、ここで見つかる項目は次の行まで続きます"_sj});
          }
          if (f.ends_on_second_byte_of) {
            return Cat({"行末の「|」は"_sj, QuoteJapanese(*f.ends_on_second_byte_of),
                        "の2バイト目で、区切りではありません。"_sj, QuoteJapanese(f.key),
                        "の検索は"_sj, GivesJapanese(*f.found_here), "を返します"_sj});
          }
          return Cat(
              {UnclosedReasonJapanese(f.key_only), "、"_sj, QuoteJapanese(f.key), "の検索は"_sj,
               f.end_line ? Cat({Number(*f.end_line), "行目"_sj}) : Text("ファイルの終わり"_sj),
               "まで続き、"_sj, GivesJapanese(*f.found_here), "を返します"_sj});
        },
};

const FindingKind<MissingCellsFacts> kMissingCells = {
    .name = "missing-cells",
    .severity = Severity::kNote,
    .english =
        [](const MissingCellsFacts& f) {
          // One "|" short of five means only the third text is missing; any other count is told as
          // both second and third missing, so 4 reads "third text is empty" and 3 reads "second
          // and third texts are empty".
          const bool only_third = f.separators == kAuthorLineSeparators - 1;
          return Cat({"the line has ", Number(f.separators), " \"|\" instead of five: its ",
                      only_third ? "third text is" : "second and third texts are", " empty"});
        },
    .japanese =
        [](const MissingCellsFacts& f) {
          const bool only_third = f.separators == kAuthorLineSeparators - 1;
          return Cat({"「|」が5個ではなく"_sj, Number(f.separators), "個です。"_sj,
                      only_third ? "第3テキスト"_sj : "第2・第3テキスト"_sj, "は空になります"_sj});
        },
};

// A note whose message tells the effect on the stored names: the contributor found by this key is
// left out, and the next stored name fills its place.
const FindingKind<NoFacts> kEmptyName = {
    .name = "empty-name",
    .severity = Severity::kNote,
    .english = [](const NoFacts&) -> Text {
      return "the name cell is empty: a contributor found by this key is left out, and the next "
             "name stored takes its place";
    },
    .japanese =
        [](const NoFacts&) {
          return Text(
              "名前が空です。このキーで見つかった著者は登録されず、次に登録される名前がその欄に入ります"_sj);
        },
};

const FindingKind<ShadowedKeyFacts> kShadowedKey = {
    .name = "shadowed-key",
    .severity = Severity::kError,
    .english =
        [](const ShadowedKeyFacts& f) {
          // Three wordings in priority order: split_character means the match at line was made
          // with the second byte of a double-byte character; is_line_key means that line has the
          // very same key; otherwise the key occurs inside that line, and what the look-up gives
          // there is quoted.
          if (f.split_character) {
            return Cat({"the look-up finds ", Quote(f.key), " first in line ", Number(f.line),
                        ", where a \"|\" is the second byte of ", Quote(*f.split_character),
                        ", and gives ", GivesEnglish(f.gives), ": this line is never used"});
          }
          if (f.is_line_key) {
            return Cat(
                {"line ", Number(f.line),
                 " has the same key, and the look-up finds it first: this line is never used"});
          }
          return Cat({"the look-up finds ", Quote(f.key), " first inside line ", Number(f.line),
                      " and gives ", GivesEnglish(f.gives), ": this line is never used"});
        },
    .japanese =
        [](const ShadowedKeyFacts& f) {
          if (f.split_character) {
            return Cat({"検索は"_sj, QuoteJapanese(f.key), "を"_sj, Number(f.line),
                        "行目で先に見つけ（「|」が"_sj, QuoteJapanese(*f.split_character),
                        "の2バイト目）、"_sj, GivesJapanese(f.gives),
                        "を返します。この行は使われません"_sj});
          }
          if (f.is_line_key) {
            return Cat(
                {Number(f.line),
                 "行目に同じキーがあり、検索はそちらを先に見つけます。この行は使われません"_sj});
          }
          return Cat({"検索は"_sj, QuoteJapanese(f.key), "を"_sj, Number(f.line),
                      "行目の途中で先に見つけ、"_sj, GivesJapanese(f.gives),
                      "を返します。この行は使われません"_sj});
        },
};

// The look-up tries shorter codes first, so a shorter code at the start of this line's code
// catches every publisher code that would have reached this line; the message names both codes and
// the shorter one's line.
const FindingKind<ShadowedCodeFacts> kShadowedCode = {
    .name = "shadowed-code",
    .severity = Severity::kError,
    .english =
        [](const ShadowedCodeFacts& f) {
          return Cat({"the shorter code ", Quote(f.shorter), " of line ", Number(f.line),
                      " is tried first for every publisher code that starts with ", Quote(f.code),
                      ", so this line is never used"});
        },
    .japanese =
        [](const ShadowedCodeFacts& f) {
          return Cat({Number(f.line), "行目の短いコード"_sj, QuoteJapanese(f.shorter),
                      "が先に試されるため、"_sj, QuoteJapanese(f.code),
                      "で始まる出版者コードにもこの行は使われません"_sj});
        },
};

const FindingKind<ValueFacts> kBlankAroundValue = {
    .name = "blank-around-value",
    .severity = Severity::kError,
    .english =
        [](const ValueFacts& f) {
          // BlankSide chooses the verb: kStart gives "begins", kEnd "ends", and any other value
          // "begins and ends".
          return Cat({ValueNameEnglish(f), " ", Quote(f.value),
                      f.blanks == BlankSide::kStart ? " begins"
                      : f.blanks == BlankSide::kEnd ? " ends"
                                                    : " begins and ends",
                      " with a blank, which the look-up keeps: it reaches the catalogue"});
        },
    .japanese =
        [](const ValueFacts& f) {
          return Cat({ValueNameJapanese(f), QuoteJapanese(f.value),
                      f.blanks == BlankSide::kStart ? "の先頭"_sj
                      : f.blanks == BlankSide::kEnd ? "の末尾"_sj
                                                    : "の先頭と末尾"_sj,
                      "に空白があります。検索は空白ごと返すため、そのまま目録に入ります"_sj});
        },
};

const FindingKind<ValueFacts> kSeparatorInValue = {
    .name = "separator-in-value",
    .severity = Severity::kError,
    .english =
        [](const ValueFacts& f) {
          // The look-up returns everything after the key up to the line's end, so a "|" in a value
          // is not a boundary and reaches the catalogue with the rest.
          return Cat({ValueNameEnglish(f), " ", Quote(f.value),
                      " holds \"|\": the look-up takes everything after the key up to the end of "
                      "the line, \"|\" included"});
        },
    .japanese =
        [](const ValueFacts& f) {
          return Cat(
              {ValueNameJapanese(f), QuoteJapanese(f.value),
               "に「|」が含まれます。検索はキーの後ろから行末までを返すため、「|」も目録に入ります"_sj});
        },
};

// The comparison looks only at line numbers and stable_sort keeps equal elements in place, so
// findings on one line stay in the order the rules added them. The rvalue qualifier means the list
// must be expiring, because its vector is moved out.
std::vector<Finding> FindingList::InLineOrder() && {
  std::stable_sort(findings_.begin(), findings_.end(),
                   [](const Finding& a, const Finding& b) { return a.line < b.line; });
  return std::move(findings_);
}

// Made visible by Visible, the same form that the message texts use for the values they quote.
Text FindingList::Shown(std::string_view line) { return Visible(line); }

}  // namespace orvel::check
