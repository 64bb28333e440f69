#include "tools/orvel_check/dictionary_check.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>
#include <unordered_map>

#include "dataset/author_dictionary.h"
#include "dataset/dictionary_file.h"
#include "dataset/dictionary_form.h"
#include "dataset/label_dictionary.h"
#include "dataset/publisher_dictionary.h"
#include "text/message_text.h"
#include "text/text_helpers.h"
#include "tools/orvel_check/encoding.h"

namespace orvel::check {

namespace {

constexpr std::string_view kLineBreak = "\r\n";
constexpr std::string_view kSeparator = "|";
constexpr std::string_view kIdeographicSpace = "\x81\x40";
constexpr std::size_t kAuthorLineSeparators = 5;

std::string Number(std::size_t number) { return std::to_string(number); }

// "1 line", "2 lines".
std::string Lines(std::size_t count) {
  return Number(count) + (count == 1 ? " line" : " lines");
}

bool IsAsciiDigits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

enum class BlankSide { kNone, kStart, kEnd, kBoth };

// Blanks as a reader of the catalogue sees them: bytes up to 0x20 and the
// ideographic space.
BlankSide BlanksAround(std::string_view value) {
  if (value.empty()) return BlankSide::kNone;
  const bool start = static_cast<unsigned char>(value.front()) <= 0x20 ||
                     value.starts_with(kIdeographicSpace);
  const bool end =
      static_cast<unsigned char>(value.back()) <= 0x20 ||
      (value.ends_with(kIdeographicSpace) &&
       IsCharacterBoundary(value, value.size() - kIdeographicSpace.size()));
  if (start && end) return BlankSide::kBoth;
  if (start) return BlankSide::kStart;
  if (end) return BlankSide::kEnd;
  return BlankSide::kNone;
}

// The lines of a file as an editor counts them: split at CR LF, a lone CR
// and a lone LF, zero bytes kept.
std::vector<std::string_view> FileLines(std::string_view contents) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < contents.size(); ++i) {
    if (contents[i] != '\r' && contents[i] != '\n') continue;
    lines.push_back(contents.substr(start, i - start));
    if (contents[i] == '\r' && i + 1 < contents.size() && contents[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < contents.size()) lines.push_back(contents.substr(start));
  return lines;
}

// The texts of the messages, in English and in Japanese.
class Messages {
 public:
  explicit Messages(Language language) : ja_(language == Language::kJapanese) {}

  Text Quote(std::string_view value) const {
    return ja_ ? QuoteJapanese(value) : orvel::Quote(value);
  }

  Text Utf16(bool little_endian, bool mark, std::size_t non_ascii_lines) const {
    if (ja_) {
      return Cat({"ファイルがShift-JISではなくUTF-16（"_sj,
                  little_endian ? "リトルエンディアン"_sj : "ビッグエンディアン"_sj,
                  mark ? "、BOMあり"_sj : "、BOMなし"_sj,
                  "）です。検索は最初のゼロバイトで読むのをやめ、何も見つけません。ASCII以外の文字を含む行は"_sj,
                  Number(non_ascii_lines), "行です。--convert でShift-JISの複製を作れます"_sj});
    }
    return Cat({"the file is UTF-16 (", little_endian ? "little-endian" : "big-endian",
                mark ? ", with a byte-order mark" : ", without a byte-order mark",
                "), not Shift-JIS: the look-up stops at its first zero byte and finds "
                "nothing; ",
                Lines(non_ascii_lines), non_ascii_lines == 1 ? " holds" : " hold",
                " non-ASCII text; --convert writes a Shift-JIS copy"});
  }

  Text Utf8(bool mark, std::size_t non_ascii_lines) const {
    if (ja_) {
      return Cat({"ファイルがShift-JISではなくUTF-8"_sj, mark ? "（BOMあり）"_sj : ""_sj,
                  "です。ASCII以外の文字を含む"_sj, Number(non_ascii_lines),
                  "行のキーは一致せず、名前は文字化けして目録に入ります。--convert でShift-JISの複製を作れます"_sj});
    }
    return Cat({"the file is UTF-8", mark ? " with a byte-order mark" : "",
                ", not Shift-JIS: ", Lines(non_ascii_lines),
                non_ascii_lines == 1 ? " holds" : " hold",
                " non-ASCII text, whose keys never match and whose names reach the catalogue "
                "garbled; --convert writes a Shift-JIS copy"});
  }

  Text Utf8MarkOnly() const {
    if (ja_) {
      return Text(
          "ファイルの先頭にUTF-8のBOMがあります（ほかはASCIIだけです）。検索はBOMを最初の「|」より前の文字として読み飛ばします（無害）"_sj);
    }
    return "the file starts with a UTF-8 byte-order mark and is otherwise ASCII: the "
           "look-up reads the mark as text before the first \"|\" (harmless)";
  }

  Text NotShiftJis(std::string_view bytes, std::size_t column, bool line_ends) const {
    Text hex;
    for (char byte : bytes) {
      char name[8];
      std::snprintf(name, sizeof(name), "%s0x%02X", hex.empty() ? "" : " ",
                    static_cast<unsigned char>(byte));
      hex += name;
    }
    if (ja_) {
      return Cat({Number(column), "バイト目の "_sj, hex,
                  line_ends ? " で行が2バイト文字の途中で終わっています"_sj
                            : " はShift-JISではありません"_sj,
                  "。これを含むキーは一致せず、名前は文字化けして目録に入ります"_sj});
    }
    const bool one = bytes.size() == 1;
    return Cat({one ? "byte " : "bytes ", hex, " at byte ", Number(column),
                line_ends ? " ends the line inside a double-byte character"
                : one     ? " is not Shift-JIS"
                          : " are not Shift-JIS",
                one ? ": keys holding it never match, and names holding it reach the "
                      "catalogue garbled"
                    : ": keys holding them never match, and names holding them reach the "
                      "catalogue garbled"});
  }

  Text ZeroByte(std::size_t lines_after) const {
    if (ja_) {
      return Cat({"ゼロバイトがあり、検索はここで読むのをやめます。この行の残り"_sj,
                  lines_after == 0 ? ""_sj : "と、その後の"_sj,
                  lines_after == 0 ? Text() : Number(lines_after),
                  lines_after == 0 ? "は読まれません"_sj : "行は読まれません"_sj});
    }
    return Cat({"a zero byte ends the text that the look-up reads: the rest of this line ",
                lines_after == 0 ? "is never read"
                                 : Cat({"and the ", Lines(lines_after),
                                        " after it are never read"})});
  }

  Text EmptyLine() const {
    return ja_ ? Text("空行です（無害）"_sj) : Text("empty line (harmless)");
  }

  Text NoSeparator() const {
    return ja_ ? Text("「|」のない行で、項目はありません（無害）"_sj)
               : Text("no \"|\" in this line: it holds no entry (harmless)");
  }

  Text TextBeforeKey(std::string_view text) const {
    if (ja_) return Cat({"最初の「|」より前の"_sj, Quote(text), "は検索で読まれません"_sj});
    return Cat({"the text ", Quote(text), " before the first \"|\" is not read by the look-up"});
  }

  Text UnformableKey(std::string_view key) const {
    if (ja_) return Cat({"キー"_sj, Quote(key), "を閉じる「|」がないため、この行は一致しません"_sj});
    return Cat({"the key ", Quote(key), " lacks its closing \"|\", so this line never matches"});
  }

  Text KeyForm(bool label, std::string_view key, std::string_view form) const {
    if (ja_) {
      return Cat({label ? "レーベルキー"_sj : "キー"_sj, Quote(key),
                  "が辞書形ではないため一致しません。辞書形は"_sj, Quote(form), "です"_sj});
    }
    return Cat({label ? "the label key " : "the key ", Quote(key),
                " is not in dictionary form, so it never matches; write it as ", Quote(form)});
  }

  // What an author look-up gives.
  Text AuthorValues(const AuthorEntry& entry) const {
    if (ja_) {
      return Cat({"名前"_sj, Quote(entry.name), "、第2テキスト"_sj, Quote(entry.second_text),
                  "、第3テキスト"_sj, Quote(entry.third_text)});
    }
    return Cat({"name ", Quote(entry.name), ", second text ", Quote(entry.second_text),
                ", third text ", Quote(entry.third_text)});
  }

  // Why an author entry has no end of its own: no "|" at the end of the
  // line, or only the one that closes the key.
  Text UnclosedReason(bool key_only) const {
    if (ja_) {
      return Text(key_only ? "行末の「|」はキーを閉じるものなので"_sj : "行末が「|」ではないため"_sj);
    }
    return key_only ? "the line ends with the \"|\" that closes its key, so"
                    : "the line does not end with \"|\", so";
  }

  Text UnclosedRunsOn(bool key_only, std::string_view key, std::optional<std::size_t> end_line,
                      const Text& values) const {
    if (ja_) {
      return Cat({UnclosedReason(key_only), "、"_sj, Quote(key), "の検索は"_sj,
                  end_line ? Cat({Number(*end_line), "行目"_sj}) : Text("ファイルの終わり"_sj),
                  "まで続き、"_sj, values, "を返します"_sj});
    }
    return Cat({UnclosedReason(key_only), " the look-up of ", Quote(key), " runs on to ",
                end_line ? Cat({"line ", Number(*end_line)}) : Text("the end of the file"),
                " and gives ", values});
  }

  Text UnclosedOnSecondByte(std::string_view key, std::string_view character,
                            const Text& values) const {
    if (ja_) {
      return Cat({"行末の「|」は"_sj, Quote(character), "の2バイト目で、区切りではありません。"_sj,
                  Quote(key), "の検索は"_sj, values, "を返します"_sj});
    }
    return Cat({"the line ends with the second byte of ", Quote(character),
                ", not with a \"|\" of its own, and the look-up of ", Quote(key), " gives ",
                values});
  }

  Text UnclosedNotFoundHere(bool key_only) const {
    if (ja_) {
      return Cat({UnclosedReason(key_only), "、ここで見つかる項目は次の行まで続きます"_sj});
    }
    return Cat({UnclosedReason(key_only), " an entry found here runs on into the next line"});
  }

  Text MissingCells(std::size_t separators) const {
    const bool only_third = separators == kAuthorLineSeparators - 1;
    if (ja_) {
      return Cat({"「|」が5個ではなく"_sj, Number(separators), "個です。"_sj,
                  only_third ? "第3テキスト"_sj : "第2・第3テキスト"_sj, "は空になります"_sj});
    }
    return Cat({"the line has ", Number(separators), " \"|\" instead of five: its ",
                only_third ? "third text is" : "second and third texts are", " empty"});
  }

  Text EmptyName() const {
    if (ja_) {
      return Text(
          "名前が空です。このキーで見つかった著者は登録されず、次に登録される名前がその欄に入ります"_sj);
    }
    return "the name cell is empty: a contributor found by this key is left out, and the "
           "next name stored takes its place";
  }

  Text ShadowedDuplicate(std::size_t line) const {
    if (ja_) {
      return Cat({Number(line), "行目に同じキーがあり、検索はそちらを先に見つけます。この行は使われません"_sj});
    }
    return Cat({"line ", Number(line),
                " has the same key, and the look-up finds it first: this line is never used"});
  }

  Text ShadowedInside(std::string_view key, std::size_t line, const Text& values) const {
    if (ja_) {
      return Cat({"検索は"_sj, Quote(key), "を"_sj, Number(line), "行目の途中で先に見つけ、"_sj,
                  values, "を返します。この行は使われません"_sj});
    }
    return Cat({"the look-up finds ", Quote(key), " first inside line ", Number(line),
                " and gives ", values, ": this line is never used"});
  }

  Text ShadowedAcross(std::string_view key, std::size_t line, std::string_view character,
                      const Text& values) const {
    if (ja_) {
      return Cat({"検索は"_sj, Quote(key), "を"_sj, Number(line), "行目で先に見つけ（「|」が"_sj,
                  Quote(character), "の2バイト目）、"_sj, values,
                  "を返します。この行は使われません"_sj});
    }
    return Cat({"the look-up finds ", Quote(key), " first in line ", Number(line),
                ", where a \"|\" is the second byte of ", Quote(character), ", and gives ",
                values, ": this line is never used"});
  }

  Text Value(DictionaryKind kind, std::string_view value) const {
    if (kind == DictionaryKind::kPublisher) {
      return ja_ ? Cat({"出版者名"_sj, Quote(value)}) : Cat({"the publisher name ", Quote(value)});
    }
    return ja_ ? Cat({"レーベル名"_sj, Quote(value)}) : Cat({"the label ", Quote(value)});
  }

  Text PublisherCode(std::string_view code, std::optional<Text> fixed) const {
    if (ja_) {
      return Cat({"コード"_sj, Quote(code),
                  "が半角数字2～6桁ではありません。検索はそれしか試さないため、この行は使われません"_sj,
                  fixed ? Cat({"。"_sj, Quote(*fixed), "と書いてください"_sj}) : Text()});
    }
    return Cat({"the code ", Quote(code),
                " is not 2 to 6 ASCII digits; the look-up tries only those, so this line is "
                "never used",
                fixed ? Cat({"; write ", Quote(*fixed)}) : Text()});
  }

  Text ShadowedCode(std::string_view shorter, std::size_t line, std::string_view code) const {
    if (ja_) {
      return Cat({Number(line), "行目の短いコード"_sj, Quote(shorter), "が先に試されるため、"_sj,
                  Quote(code), "で始まる出版者コードにもこの行は使われません"_sj});
    }
    return Cat({"the shorter code ", Quote(shorter), " of line ", Number(line),
                " is tried first for every publisher code that starts with ", Quote(code),
                ", so this line is never used"});
  }

  Text ValueName(DictionaryKind kind, std::size_t cell) const {
    if (kind == DictionaryKind::kPublisher) return ja_ ? Text("出版者名"_sj) : "the publisher name";
    if (kind == DictionaryKind::kLabel) return ja_ ? Text("レーベル名"_sj) : "the label";
    if (cell == 1) return ja_ ? Text("名前"_sj) : "the name";
    if (cell == 2) return ja_ ? Text("第2テキスト"_sj) : "the second text";
    return ja_ ? Text("第3テキスト"_sj) : "the third text";
  }

  Text BlankAroundValue(const Text& value_name, std::string_view value, BlankSide side) const {
    if (ja_) {
      return Cat({value_name, Quote(value),
                  side == BlankSide::kStart  ? "の先頭"_sj
                  : side == BlankSide::kEnd ? "の末尾"_sj
                                            : "の先頭と末尾"_sj,
                  "に空白があります。検索は空白ごと返すため、そのまま目録に入ります"_sj});
    }
    return Cat({value_name, " ", Quote(value),
                side == BlankSide::kStart  ? " begins"
                : side == BlankSide::kEnd ? " ends"
                                          : " begins and ends",
                " with a blank, which the look-up keeps: it reaches the catalogue"});
  }

  Text SeparatorInValue(const Text& value_name, std::string_view value) const {
    if (ja_) {
      return Cat({value_name, Quote(value),
                  "に「|」が含まれます。検索はキーの後ろから行末までを返すため、「|」も目録に入ります"_sj});
    }
    return Cat({value_name, " ", Quote(value),
                " holds \"|\": the look-up takes everything after the key up to the end of "
                "the line, \"|\" included"});
  }

 private:
  bool ja_;
};

// Where "|" + key + "|" first stands in a text, for keys with at most one
// "|" byte inside: such an occurrence starts at a "|" byte, and its key is
// exactly the text up to the next "|" byte (or the one after that), so a
// table of those texts answers without a search.
class SeparatorIndex {
 public:
  void Build(std::string_view text) {
    std::vector<std::size_t> bars;
    for (std::size_t i = text.find('|'); i != kNotFound; i = text.find('|', i + 1)) {
      bars.push_back(i);
    }
    for (std::size_t i = 0; i + 1 < bars.size(); ++i) {
      one_.emplace(text.substr(bars[i] + 1, bars[i + 1] - bars[i] - 1), bars[i]);
      if (i + 2 < bars.size()) {
        two_.emplace(text.substr(bars[i] + 1, bars[i + 2] - bars[i] - 1), bars[i]);
      }
    }
  }

  // The first position of `enclosed_key` ("|" ... "|"), kNotFound when it
  // does not occur; std::nullopt when the index cannot tell.
  std::optional<std::size_t> First(std::string_view enclosed_key) const {
    const std::string_view inside = enclosed_key.substr(1, enclosed_key.size() - 2);
    const std::size_t bars = std::count(inside.begin(), inside.end(), '|');
    if (bars > 1) return std::nullopt;
    const auto& table = bars == 0 ? one_ : two_;
    const auto found = table.find(inside);
    return found == table.end() ? kNotFound : found->second;
  }

 private:
  std::unordered_map<std::string_view, std::size_t> one_;
  std::unordered_map<std::string_view, std::size_t> two_;
};

// One line of the dictionary text.
struct Line {
  std::size_t number;  // 1-based
  std::size_t offset;  // where it starts in the dictionary text
  std::string_view text;
};

class Checker {
 public:
  Checker(DictionaryKind kind, std::string_view file, std::string_view contents,
          Language language, Search search)
      : kind_(kind), file_(file), contents_(contents), messages_(language), search_(search) {}

  std::vector<Finding> Run() {
    const DetectedEncoding encoding = DetectEncoding(contents_);
    bool mark_only = false;
    if (encoding.encoding != Encoding::kShiftJis) {
      if (!CheckUnicode(encoding)) return std::move(findings_);
      mark_only = true;
    }
    // The text that the look-ups search, made by the plug-in's own loader.
    text_ = DictionaryText(std::string(contents_));
    SplitDictionaryText();
    if (search_ == Search::kIndexed) index_.Build(text_);
    CheckZeroByte();
    for (const Line& line : lines_) CheckLine(line, mark_only && line.number == 1);
    std::stable_sort(findings_.begin(), findings_.end(),
                     [](const Finding& a, const Finding& b) { return a.line < b.line; });
    return std::move(findings_);
  }

 private:
  void Add(std::size_t line, std::string kind, Severity severity, Text message,
           std::string_view shown) {
    findings_.push_back(
        Finding{file_, line, std::move(kind), severity, std::move(message), Visible(shown)});
  }

  // A file in UTF-8 or UTF-16. False when nothing more is to be checked: the
  // look-up cannot match its text. A UTF-8 file whose only non-ASCII bytes
  // are its byte-order mark reads like Shift-JIS.
  bool CheckUnicode(DetectedEncoding encoding) {
    const std::vector<std::u32string> lines =
        SplitUnicodeLines(DecodeUnicode(contents_, encoding));
    std::size_t non_ascii = 0;
    std::size_t first = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (std::any_of(lines[i].begin(), lines[i].end(), [](char32_t c) { return c >= 0x80; })) {
        if (non_ascii++ == 0) first = i;
      }
    }
    if (lines.empty() && encoding.encoding != Encoding::kUtf8) return false;  // a mark alone
    const Text shown = lines.empty() ? Text() : Visible(ShowableShiftJis(lines[first]));
    if (encoding.encoding == Encoding::kUtf8) {
      if (non_ascii == 0) {
        findings_.push_back(Finding{file_, 1, "utf-8", Severity::kNote,
                                    messages_.Utf8MarkOnly(), shown});
        return true;
      }
      findings_.push_back(Finding{file_, first + 1, "utf-8", Severity::kError,
                                  messages_.Utf8(encoding.byte_order_mark, non_ascii), shown});
      return false;
    }
    findings_.push_back(Finding{
        file_, first + 1, "utf-16", Severity::kError,
        messages_.Utf16(encoding.encoding == Encoding::kUtf16LittleEndian,
                        encoding.byte_order_mark, non_ascii),
        shown});
    return false;
  }

  void SplitDictionaryText() {
    std::size_t offset = 0;
    while (offset < text_.size()) {
      const std::size_t end = text_.find(kLineBreak, offset);
      lines_.push_back(Line{lines_.size() + 1, offset,
                            std::string_view(text_).substr(offset, end - offset)});
      offset = end + kLineBreak.size();
    }
  }

  // The line of the dictionary text that holds `position`.
  const Line& LineAt(std::size_t position) const {
    auto after = std::upper_bound(
        lines_.begin(), lines_.end(), position,
        [](std::size_t wanted, const Line& line) { return wanted < line.offset; });
    return *(after - 1);
  }

  // The file's lines are the dictionary text's up to a zero byte.
  void CheckZeroByte() {
    const std::size_t zero = contents_.find('\0');
    if (zero == kNotFound) return;
    const std::vector<std::string_view> before = FileLines(contents_.substr(0, zero));
    const bool starts_line =
        zero == 0 || contents_[zero - 1] == '\r' || contents_[zero - 1] == '\n';
    const std::size_t line = before.size() + (starts_line ? 1 : 0);
    const std::vector<std::string_view> all = FileLines(contents_);
    Add(line, "zero-byte", Severity::kError, messages_.ZeroByte(all.size() - line),
        all[line - 1]);
  }

  void CheckLine(const Line& line, bool after_mark) {
    if (std::optional<InvalidSequence> invalid = FindInvalidShiftJis(line.text)) {
      const bool line_ends = invalid->position + 1 == line.text.size() &&
                             IsLeadByte(static_cast<unsigned char>(line.text.back()));
      Add(line.number, "not-shift-jis", Severity::kError,
          messages_.NotShiftJis(line.text.substr(invalid->position, invalid->length),
                                invalid->position + 1, line_ends),
          line.text);
    }
    if (line.text.empty()) {
      Add(line.number, "empty-line", Severity::kNote, messages_.EmptyLine(), line.text);
      return;
    }
    // Character search, as the look-ups split their cells.
    const std::vector<std::size_t> separators = SeparatorPositions(line.text, '|');
    if (separators.empty()) {
      Add(line.number, "no-separator", Severity::kNote, messages_.NoSeparator(), line.text);
      return;
    }
    const std::string_view before = line.text.substr(0, separators.front());
    if (!before.empty() && !(after_mark && before == "\xEF\xBB\xBF")) {
      Add(line.number, "text-before-key", Severity::kNote, messages_.TextBeforeKey(before),
          line.text);
    }
    // The cells between the "|" characters; the last one runs to the line's end.
    std::vector<std::string_view> cells;
    for (std::size_t i = 0; i < separators.size(); ++i) {
      const std::size_t start = separators[i] + 1;
      const std::size_t end = i + 1 < separators.size() ? separators[i + 1] : line.text.size();
      cells.push_back(line.text.substr(start, end - start));
    }
    switch (kind_) {
      case DictionaryKind::kAuthor:
        CheckAuthorLine(line, separators, cells);
        break;
      case DictionaryKind::kPublisher:
        CheckPublisherLine(line, separators, cells);
        break;
      case DictionaryKind::kLabel:
        CheckLabelLine(line, separators, cells);
        break;
    }
  }

  // The key runs from the first "|" to the "|" that closes it; without that
  // one the key never stands in the text.
  bool CheckKeyClosed(const Line& line, const std::vector<std::size_t>& separators,
                      std::size_t key_separators) {
    if (separators.size() > key_separators) return true;
    Add(line.number, "unformable-key", Severity::kError,
        messages_.UnformableKey(line.text.substr(separators.front())), line.text);
    return false;
  }

  bool CheckKeyForm(const Line& line, std::string_view key, bool label) {
    const Text form = DictionaryForm(key);
    if (form == key) return true;
    Add(line.number, "key-form", Severity::kError, messages_.KeyForm(label, key, form),
        line.text);
    return false;
  }

  // Where an occurrence of `key` found by the look-up stands, and the
  // character whose second byte is a "|" of it when it does not start and end
  // on character boundaries.
  struct Occurrence {
    const Line* line;
    bool is_line_key;
    std::optional<Text> split_character;
  };

  Occurrence Locate(std::size_t position, std::size_t length) const {
    const Line& line = LineAt(position);
    const std::size_t start = position - line.offset;
    const std::size_t last = start + length - 1;
    Occurrence occurrence{&line, FindCharacter(line.text, kSeparator) == start, std::nullopt};
    if (!IsCharacterBoundary(line.text, start)) {
      occurrence.split_character = Text(line.text.substr(start - 1, 2));
    } else if (!IsCharacterBoundary(line.text, last)) {
      occurrence.split_character = Text(line.text.substr(last - 1, 2));
    }
    return occurrence;
  }

  // A key that the look-up finds before its own line: which line wins and
  // what the look-up gives there.
  void AddShadowed(const Line& line, std::string_view key, std::size_t found,
                   const Text& values) {
    const Occurrence winner = Locate(found, key.size());
    Text message;
    if (winner.split_character) {
      message = messages_.ShadowedAcross(key, winner.line->number, *winner.split_character,
                                         values);
    } else if (winner.is_line_key) {
      message = messages_.ShadowedDuplicate(winner.line->number);
    } else {
      message = messages_.ShadowedInside(key, winner.line->number, values);
    }
    Add(line.number, "shadowed-key", Severity::kError, std::move(message), line.text);
  }

  // False only when the index shows that the look-up's first occurrence of
  // `enclosed_key` is at `own` or absent.
  bool MayStandEarlier(std::string_view enclosed_key, std::size_t own) const {
    if (search_ == Search::kEveryLine) return true;
    const std::optional<std::size_t> first = index_.First(enclosed_key);
    return !first || *first < own;
  }

  void CheckValue(const Line& line, std::size_t cell, std::string_view value) {
    const BlankSide side = BlanksAround(value);
    if (side != BlankSide::kNone) {
      Add(line.number, "blank-around-value", Severity::kError,
          messages_.BlankAroundValue(messages_.ValueName(kind_, cell), value, side), line.text);
    }
    if (kind_ != DictionaryKind::kAuthor && FindCharacter(value, kSeparator) != kNotFound) {
      Add(line.number, "separator-in-value", Severity::kError,
          messages_.SeparatorInValue(messages_.ValueName(kind_, cell), value), line.text);
    }
  }

  // "|" key "|" name "|" second "|" third "|".
  void CheckAuthorLine(const Line& line, const std::vector<std::size_t>& separators,
                       const std::vector<std::string_view>& cells) {
    if (!CheckKeyClosed(line, separators, 1)) return;
    const std::string_view key = cells[0];
    const std::size_t own = line.offset + separators.front();
    const bool closed = separators.back() + 1 == line.text.size();

    // The end of an entry is the first "|" CR LF after its key: a line that
    // ends with the "|" closing its key has none of its own either.
    const bool key_only = closed && separators.size() == 2;
    const bool unclosed = !closed || key_only;

    std::optional<AuthorEntry> entry;
    if (CheckKeyForm(line, key, false) &&
        (unclosed || MayStandEarlier(Cat({kSeparator, key, kSeparator}), own))) {
      // The key is its own dictionary form, so looking it up as a name
      // searches exactly for this line's "|" key "|"; the line holds it, so
      // the look-up finds it here or earlier.
      entry = LookUpAuthor(text_, key);
      if (entry && entry->key_position < own) {
        AddShadowed(line, Cat({kSeparator, key, kSeparator}), entry->key_position,
                    messages_.AuthorValues(*entry));
        entry.reset();
      }
    }

    if (unclosed) {
      AddUnclosed(line, key, own, entry, key_only);
    } else if (separators.size() < kAuthorLineSeparators) {
      Add(line.number, "missing-cells", Severity::kNote,
          messages_.MissingCells(separators.size()), line.text);
    }
    if (separators.size() > 2 && cells[1].empty()) {
      Add(line.number, "empty-name", Severity::kNote, messages_.EmptyName(), line.text);
    }
    for (std::size_t cell = 1; cell <= 3 && cell < cells.size(); ++cell) {
      // On a line that does not end with "|" the last cell runs on; its own
      // text is what is shown here.
      CheckValue(line, cell, cells[cell]);
    }
  }

  void AddUnclosed(const Line& line, std::string_view key, std::size_t own,
                   const std::optional<AuthorEntry>& entry, bool key_only) {
    Text message;
    if (!entry) {
      message = messages_.UnclosedNotFoundHere(key_only);
    } else {
      // Where the entry found here ends: the look-up takes the text up to
      // the first "|" CR LF after the key.
      const std::size_t end = FindBytes(text_, "|\r\n", own + key.size() + 2);
      const Text values = messages_.AuthorValues(*entry);
      if (end == kNotFound) {
        message = messages_.UnclosedRunsOn(key_only, key, std::nullopt, values);
      } else if (const Line& end_line = LineAt(end); end_line.number == line.number) {
        message = messages_.UnclosedOnSecondByte(key, line.text.substr(line.text.size() - 2),
                                                 values);
      } else {
        message = messages_.UnclosedRunsOn(key_only, key, end_line.number, values);
      }
    }
    Add(line.number, "unclosed-line", Severity::kError, std::move(message), line.text);
  }

  // "|" code "|" publisher name.
  void CheckPublisherLine(const Line& line, const std::vector<std::size_t>& separators,
                          const std::vector<std::string_view>& cells) {
    if (!CheckKeyClosed(line, separators, 1)) return;
    const std::string_view code = cells[0];
    const std::string_view value = line.text.substr(separators[1] + 1);
    const std::size_t own = line.offset + separators.front();
    if (!IsAsciiDigits(code) || code.size() < kShortestPublisherCode ||
        code.size() > kLongestPublisherCode) {
      const Text fixed = Trim(ToHalfWidth(code));
      const bool fixable = IsAsciiDigits(fixed) && fixed.size() >= kShortestPublisherCode &&
                           fixed.size() <= kLongestPublisherCode;
      Add(line.number, "publisher-code", Severity::kError,
          messages_.PublisherCode(code, fixable ? std::optional<Text>(fixed) : std::nullopt),
          line.text);
    } else {
      // An ISBN-13 whose publisher code starts with this code: the look-up
      // tries its shorter codes first, wherever they stand.
      bool may_be_shadowed = false;
      for (std::size_t length = kShortestPublisherCode; length <= code.size(); ++length) {
        const Text key = Cat({kSeparator, code.substr(0, length), kSeparator});
        const std::size_t before = length < code.size() ? kNotFound : own;
        if (MayStandEarlier(key, before)) may_be_shadowed = true;
      }
      Text isbn = Cat({"9784", code});
      isbn.resize(13, '0');
      const std::optional<PublisherEntry> winner =
          may_be_shadowed ? FindPublisherEntry(text_, isbn) : std::nullopt;
      if (winner && winner->key_position != own) {
        if (winner->code_length < code.size()) {
          Add(line.number, "shadowed-code", Severity::kError,
              messages_.ShadowedCode(code.substr(0, winner->code_length),
                                     LineAt(winner->key_position).number, code),
              line.text);
        } else {
          AddShadowed(line, Cat({kSeparator, code, kSeparator}), winner->key_position,
                      messages_.Value(kind_, winner->name));
        }
      }
    }
    CheckValue(line, 1, value);
  }

  // "|" publisher "|" label key "|" label name.
  void CheckLabelLine(const Line& line, const std::vector<std::size_t>& separators,
                      const std::vector<std::string_view>& cells) {
    if (!CheckKeyClosed(line, separators, 2)) return;
    const std::string_view publisher = cells[0];
    const std::string_view label_key = cells[1];
    const std::string_view value = line.text.substr(separators[2] + 1);
    const std::size_t own = line.offset + separators.front();
    if (CheckKeyForm(line, label_key, true)) {
      // The label key is its own dictionary form: LabelKey gives this line's
      // key, and the look-up searches for it.
      const Text key = LabelKey(publisher, label_key);
      const std::size_t found = MayStandEarlier(key, own) ? FindDictionaryKey(text_, key) : own;
      if (found < own) {
        AddShadowed(line, key, found,
                    messages_.Value(kind_, LookUpLabel(text_, publisher, label_key).value_or("")));
      }
    }
    CheckValue(line, 1, value);
  }

  DictionaryKind kind_;
  Text file_;
  std::string_view contents_;
  Messages messages_;
  Search search_;
  SeparatorIndex index_;
  Text text_;
  std::vector<Line> lines_;
  std::vector<Finding> findings_;
};

}  // namespace

std::string_view FileName(DictionaryKind kind) {
  switch (kind) {
    case DictionaryKind::kAuthor:
      return "AuthDB.dat";
    case DictionaryKind::kPublisher:
      return "PubDB.dat";
    case DictionaryKind::kLabel:
      return "LabelsDB.dat";
  }
  return "";
}

std::optional<DictionaryKind> KindOfFile(std::string_view path) {
  const std::size_t slash = path.find_last_of("/\\");
  if (slash != kNotFound) path.remove_prefix(slash + 1);
  for (DictionaryKind kind : kDictionaryKinds) {
    const std::string_view name = FileName(kind);
    if (name.size() == path.size() &&
        std::equal(name.begin(), name.end(), path.begin(), [](char a, char b) {
          return std::tolower(static_cast<unsigned char>(a)) ==
                 std::tolower(static_cast<unsigned char>(b));
        })) {
      return kind;
    }
  }
  return std::nullopt;
}

std::vector<Finding> CheckDictionary(DictionaryKind kind, std::string_view file,
                                     std::string_view contents, Language language,
                                     Search search) {
  return Checker(kind, file, contents, language, search).Run();
}

Text FormatFinding(const Finding& finding, Language language) {
  Text line = Cat({finding.file, ":", Number(finding.line), ": ",
                   finding.severity == Severity::kError ? "error" : "note", " [", finding.kind,
                   "] ", finding.message});
  if (!finding.shown_line.empty()) {
    line += language == Language::kJapanese ? Cat({" -- "_sj, "行: "_sj}) : " -- line: ";
    line += finding.shown_line;
  }
  return line;
}

bool HasErrors(const std::vector<Finding>& findings) {
  return std::any_of(findings.begin(), findings.end(),
                     [](const Finding& f) { return f.severity == Severity::kError; });
}

}  // namespace orvel::check
