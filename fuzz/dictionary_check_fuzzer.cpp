// orvel-check's findings on an arbitrary dictionary file, read as each of
// the three dictionaries: every finding names a line that the file has, in
// line order, and prints as one line; a Shift-JIS file's finding shows the
// line it names; the Japanese findings are the English ones with other
// words, and asking the look-up about every line finds what the index-led
// check finds. The look-up report for an arbitrary name and the conversion of a
// UTF-8 or UTF-16 file stay within the file as well.
//
// Input sections: the file, the name to look up.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "text/message_text.h"
#include "tools/orvel_check/convert.h"
#include "tools/orvel_check/dictionary_check.h"
#include "tools/orvel_check/encoding.h"
#include "tools/orvel_check/look_up_report.h"

namespace {

using orvel::fuzz::Require;
namespace check = orvel::check;

// The lines of a sequence of code units as an editor counts them: a line
// ends at CR LF, a lone CR or a lone LF; a last line without a break counts.
template <typename Unit>
std::vector<std::basic_string_view<Unit>> Lines(std::basic_string_view<Unit> text) {
  std::vector<std::basic_string_view<Unit>> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != Unit('\r') && text[i] != Unit('\n')) continue;
    lines.push_back(text.substr(start, i - start));
    if (text[i] == Unit('\r') && i + 1 < text.size() && text[i + 1] == Unit('\n')) ++i;
    start = i + 1;
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

// The number of lines of a file in the encoding the checker reads it in.
std::size_t LineCount(std::string_view file, check::DetectedEncoding encoding) {
  if (encoding.encoding != check::Encoding::kUtf16LittleEndian &&
      encoding.encoding != check::Encoding::kUtf16BigEndian) {
    return Lines(file).size();
  }
  const bool little = encoding.encoding == check::Encoding::kUtf16LittleEndian;
  std::u16string units;
  for (std::size_t i = encoding.byte_order_mark ? 2 : 0; i + 1 < file.size(); i += 2) {
    const auto first = static_cast<unsigned char>(file[i]);
    const auto second = static_cast<unsigned char>(file[i + 1]);
    units.push_back(static_cast<char16_t>(little ? (second << 8 | first) : (first << 8 | second)));
  }
  if (file.size() % 2 == 1) units.push_back(u'?');  // an odd last byte is a character too
  return Lines(std::u16string_view(units)).size();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto sections = orvel::fuzz::SplitSections(data, size, 2);
  const std::string_view file = sections[0];
  const std::string_view name = sections[1];
  const check::DetectedEncoding encoding = check::DetectEncoding(file);
  const std::size_t line_count = LineCount(file, encoding);
  const bool shift_jis = encoding.encoding == check::Encoding::kShiftJis;
  const std::vector<std::string_view> file_lines = Lines(file);
  const std::size_t zero = file.find('\0');
  const std::size_t zero_line =
      zero == std::string_view::npos ? file_lines.size() + 1 : Lines(file.substr(0, zero)).size();

  for (check::DictionaryKind kind : check::kDictionaryKinds) {
    const std::vector<check::Finding> english =
        check::CheckDictionary(kind, check::FileName(kind), file, check::Language::kEnglish);
    const std::vector<check::Finding> japanese =
        check::CheckDictionary(kind, check::FileName(kind), file, check::Language::kJapanese);
    Require(english.size() == japanese.size(), "the language changes no finding", file);
    const std::vector<check::Finding> every_line =
        check::CheckDictionary(kind, check::FileName(kind), file, check::Language::kEnglish,
                               check::Search::kEveryLine);
    Require(every_line.size() == english.size(), "the index changes no finding", file);
    for (std::size_t i = 0; i < english.size(); ++i) {
      Require(every_line[i].line == english[i].line && every_line[i].kind == english[i].kind &&
                  every_line[i].message == english[i].message,
              "the index changes no finding", file);
    }
    std::size_t previous_line = 0;
    for (std::size_t i = 0; i < english.size(); ++i) {
      const check::Finding& finding = english[i];
      Require(finding.line >= 1 && finding.line <= line_count,
              "every finding names a line that exists", file);
      Require(finding.line >= previous_line, "findings come in line order", file);
      previous_line = finding.line;
      Require(!finding.kind.empty() && !finding.message.empty(),
              "every finding says what is wrong", file);
      Require(japanese[i].line == finding.line && japanese[i].kind == finding.kind &&
                  japanese[i].severity == finding.severity &&
                  japanese[i].shown_line == finding.shown_line,
              "the language changes only the message", file);
      for (check::Language language : {check::Language::kEnglish, check::Language::kJapanese}) {
        const orvel::Text printed =
            check::FormatFinding(language == check::Language::kEnglish ? finding : japanese[i],
                                 language);
        Require(printed.find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos,
                "a finding prints as one line", file);
      }
      // Lines before a zero byte are shown as the file holds them.
      if (shift_jis && finding.line < zero_line) {
        Require(finding.shown_line == orvel::Visible(file_lines[finding.line - 1]),
                "a finding shows the line it names", file);
      }
    }
  }

  check::DictionaryFiles files;
  files.author = std::string(file);
  files.label = std::string(file);
  const std::vector<orvel::Text> report =
      check::LookUpReport(name, std::nullopt, files, check::Language::kEnglish);
  Require(report.size() >= 5, "the report has a line for every dictionary", name);
  for (const orvel::Text& line : report) {
    Require(line.find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos,
            "the report's lines are single lines", name);
  }

  if (!shift_jis) {
    const check::Conversion conversion =
        check::ConvertToShiftJis(file, encoding, check::ShiftJisOfCodePoint);
    for (const check::UnheldCharacter& unheld : conversion.unheld) {
      Require(unheld.line >= 1 && unheld.line <= line_count,
              "an unheld character names a line that exists", file);
    }
  }
  return 0;
}
