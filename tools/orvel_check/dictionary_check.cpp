// The checks of a whole file (its encoding, a zero byte) and of any line
// (bytes that are not Shift-JIS, lines without an entry), then each line by
// its dictionary's format (line_rules.h).
#include "tools/orvel_check/dictionary_check.h"

#include <algorithm>
#include <string>

#include "text/text.h"
#include "text/text_helpers.h"
#include "tools/orvel_check/checked_dictionary.h"
#include "tools/orvel_check/encoding.h"
#include "tools/orvel_check/finding_kinds.h"
#include "tools/orvel_check/line_rules.h"

namespace orvel::check {

namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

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

// A file in UTF-8 or UTF-16. False when nothing more is to be checked: the
// look-up cannot match its text. A UTF-8 file whose only non-ASCII bytes
// are its byte-order mark reads like Shift-JIS.
bool CheckUnicode(std::string_view contents, DetectedEncoding encoding, FindingList* findings) {
  const std::vector<std::u32string> lines = SplitUnicodeLines(DecodeUnicode(contents, encoding));
  std::size_t non_ascii = 0;
  std::size_t first = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (std::any_of(lines[i].begin(), lines[i].end(), [](char32_t c) { return c >= 0x80; })) {
      if (non_ascii++ == 0) first = i;
    }
  }
  if (lines.empty() && encoding.encoding != Encoding::kUtf8) return false;  // a mark alone
  const Text shown = lines.empty() ? Text() : ShowableShiftJis(lines[first]);
  const UnicodeFileFacts facts{.byte_order_mark = encoding.byte_order_mark,
                               .little_endian = encoding.encoding == Encoding::kUtf16LittleEndian,
                               .non_ascii_lines = non_ascii};
  if (encoding.encoding != Encoding::kUtf8) {
    findings->Add(first + 1, kUtf16, facts, shown);
    return false;
  }
  if (non_ascii == 0) {
    findings->Add(1, kUtf8MarkOnly, {}, shown);
    return true;
  }
  findings->Add(first + 1, kUtf8, facts, shown);
  return false;
}

// The file's lines are the dictionary text's up to a zero byte.
void CheckZeroByte(std::string_view contents, FindingList* findings) {
  const std::size_t zero = contents.find('\0');
  if (zero == kNotFound) return;
  const std::vector<std::string_view> before = FileLines(contents.substr(0, zero));
  const bool starts_line = zero == 0 || contents[zero - 1] == '\r' || contents[zero - 1] == '\n';
  const std::size_t line = before.size() + (starts_line ? 1 : 0);
  const std::vector<std::string_view> all = FileLines(contents);
  findings->Add(line, kZeroByte, {.lines_after = all.size() - line}, all[line - 1]);
}

void CheckLine(CheckedDictionary& dictionary, const Line& line, bool after_mark) {
  if (std::optional<InvalidSequence> invalid = FindInvalidShiftJis(line.text)) {
    const bool line_ends = invalid->position + 1 == line.text.size() &&
                           IsLeadByte(static_cast<unsigned char>(line.text.back()));
    dictionary.Add(line, kNotShiftJis,
                   {.bytes = line.text.substr(invalid->position, invalid->length),
                    .column = invalid->position + 1,
                    .line_ends = line_ends});
  }
  if (line.text.empty()) {
    dictionary.Add(line, kEmptyLine, {});
    return;
  }
  LineCells split{.separators = SeparatorPositions(line.text, '|')};
  if (split.separators.empty()) {
    dictionary.Add(line, kNoSeparator, {});
    return;
  }
  const std::string_view before = line.text.substr(0, split.separators.front());
  if (!before.empty() && !(after_mark && before == kUtf8Mark)) {
    dictionary.Add(line, kTextBeforeKey, {.text = before});
  }
  for (std::size_t i = 0; i < split.separators.size(); ++i) {
    const std::size_t start = split.separators[i] + 1;
    const std::size_t end =
        i + 1 < split.separators.size() ? split.separators[i + 1] : line.text.size();
    split.cells.push_back(line.text.substr(start, end - start));
  }
  switch (dictionary.kind()) {
    case DictionaryKind::kAuthor:
      CheckAuthorLine(dictionary, line, split);
      break;
    case DictionaryKind::kPublisher:
      CheckPublisherLine(dictionary, line, split);
      break;
    case DictionaryKind::kLabel:
      CheckLabelLine(dictionary, line, split);
      break;
  }
}

}  // namespace

std::vector<Finding> CheckDictionary(DictionaryKind kind, std::string_view file,
                                     std::string_view contents, Language language, Search search) {
  FindingList findings(file, language);
  const DetectedEncoding encoding = DetectEncoding(contents);
  bool mark_only = false;
  if (encoding.encoding != Encoding::kShiftJis) {
    if (!CheckUnicode(contents, encoding, &findings)) return std::move(findings).InLineOrder();
    mark_only = true;
  }
  CheckedDictionary dictionary(kind, contents, search == Search::kIndexed, &findings);
  CheckZeroByte(contents, &findings);
  for (const Line& line : dictionary.lines()) {
    CheckLine(dictionary, line, mark_only && line.number == 1);
  }
  return std::move(findings).InLineOrder();
}

}  // namespace orvel::check
