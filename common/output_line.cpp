/*
 * Turns the current book record into the comma-separated line the host imports, and writes such
 * lines to a file. Each of the 68 columns takes its field from the column table. The text is
 * cleaned of double-byte characters that lack their second byte, and its line breaks, quotes and
 * commas become a marker or full-width forms. It is quoted only if a control character or a space
 * remains. BaseToLine builds the whole line, and OutputItem gives one column's text without
 * quotes.
 */
#include "common/output_line.h"

#include <array>
#include <optional>

#include "common/book_record.h"
#include "platform/platform.h"
#include "text/text_helpers.h"

namespace orvel {

namespace {

// Each output column (numbered in the comments) in the host's import order:
// its name and the field it holds; columns 20 and 41 hold none.
constexpr std::optional<Field> kEmptyColumn = std::nullopt;
constexpr std::string_view kUnused = "unused";
// Column numbers run ahead of field numbers after each empty column: columns 21 to 40 hold fields
// 20 to 39 and columns 42 to 68 hold fields 40 to 66, so column 36 holds field 35, the page count,
// and column 47 holds field 45. The order follows the host's import order.
constexpr std::array<OutputColumn, kOutputColumnCount> kColumns = {{
    {"code", Field::kCode},                                                   // 1
    {"title", Field::kTitle},                                                 // 2
    {kUnused, Field::kEmpty3},                                                // 3
    {"second title part", Field::kSecondTitlePart},                           // 4
    {"volume number", Field::kVolume},                                        // 5
    {"first contributor", Field::kFirstContributor},                          // 6
    {"first contributor second text", Field::kFirstContributorSecondText},    // 7
    {"second contributor", Field::kSecondContributor},                        // 8
    {"second contributor second text", Field::kSecondContributorSecondText},  // 9
    {"further contributors", Field::kFurtherContributors},                    // 10
    {"classification code", Field::kClassificationCode},                      // 11
    {kUnused, Field::kEmpty12},                                               // 12
    {"publisher", Field::kPublisher},                                         // 13
    {"label", Field::kLabel},                                                 // 14
    {kUnused, Field::kEmpty15},                                               // 15
    {"size", Field::kSize},                                                   // 16
    {"item link", Field::kItemLink},                                          // 17
    {kUnused, Field::kEmpty18},                                               // 18
    {"content information", Field::kContentInformation},                      // 19
    {kUnused, kEmptyColumn},                                                  // 20
    {"purchase status", Field::kPurchaseStatus},                              // 21
    {"list price", Field::kListPrice},                                        // 22
    {"tax setting", Field::kTaxSetting},                                      // 23
    {kUnused, Field::kEmpty23},                                               // 24
    {"second tax setting", Field::kSecondTaxSetting},                         // 25
    {"release year", Field::kReleaseYear},                                    // 26
    {"release month", Field::kReleaseMonth},                                  // 27
    {"release day", Field::kReleaseDay},                                      // 28
    {kUnused, Field::kEmpty28},                                               // 29
    {kUnused, Field::kEmpty29},                                               // 30
    {kUnused, Field::kEmpty30},                                               // 31
    {kUnused, Field::kEmpty31},                                               // 32
    {kUnused, Field::kEmpty32},                                               // 33
    {kUnused, Field::kEmpty33},                                               // 34
    {kUnused, Field::kEmpty34},                                               // 35
    {"page count", Field::kPageCount},                                        // 36
    {"notes", Field::kNotes},                                                 // 37
    {"cover image address", Field::kCoverImage},                              // 38
    {kUnused, Field::kEmpty38},                                               // 39
    {kUnused, Field::kEmpty39},                                               // 40
    {kUnused, kEmptyColumn},                                                  // 41
    {kUnused, Field::kEmpty40},                                               // 42
    {kUnused, Field::kEmpty41},                                               // 43
    {kUnused, Field::kEmpty42},                                               // 44
    {kUnused, Field::kEmpty43},                                               // 45
    {kUnused, Field::kEmpty44},                                               // 46
    {"read status", Field::kReadStatus},                                      // 47
    {kUnused, Field::kEmpty46},                                               // 48
    {kUnused, Field::kEmpty47},                                               // 49
    {kUnused, Field::kEmpty48},                                               // 50
    {kUnused, Field::kEmpty49},                                               // 51
    {kUnused, Field::kEmpty50},                                               // 52
    {kUnused, Field::kEmpty51},                                               // 53
    {kUnused, Field::kEmpty52},                                               // 54
    {kUnused, Field::kEmpty53},                                               // 55
    {kUnused, Field::kEmpty54},                                               // 56
    {kUnused, Field::kEmpty55},                                               // 57
    {kUnused, Field::kEmpty56},                                               // 58
    {kUnused, Field::kEmpty57},                                               // 59
    {kUnused, Field::kEmpty58},                                               // 60
    {kUnused, Field::kEmpty59},                                               // 61
    {kUnused, Field::kEmpty60},                                               // 62
    {kUnused, Field::kEmpty61},                                               // 63
    {kUnused, Field::kEmpty62},                                               // 64
    {kUnused, Field::kEmpty63},                                               // 65
    {"first contributor third text", Field::kFirstContributorThirdText},      // 66
    {kUnused, Field::kEmpty65},                                               // 67
    {kUnused, Field::kEmpty66},                                               // 68
}};

// These three fields are turned half-width in the record itself before their column is written.
bool IsHalfWidthField(Field field) {
  return field == Field::kEmpty3 || field == Field::kFirstContributorSecondText ||
         field == Field::kSecondContributorSecondText;
}

// A lead byte without a second byte (at the end of the field, or before a
// comma, a quote or a line break) would swallow the byte after it in the
// host's reader and shift every later column. Such a byte, which only a
// broken page gives, becomes the geta mark.
Text ReplaceBrokenCharacters(std::string_view text) {
  Text repaired;
  repaired.reserve(text.size());
  // Walks by character: a lead byte is kept with its next byte only when that byte is a valid
  // second byte. For a lead byte followed by a valid second byte, the pair is copied and i skips
  // past it. For a lead byte followed by a comma, or at the end, only the mark is written, and the
  // comma is then read as itself.
  for (std::size_t i = 0; i < text.size(); ++i) {
    unsigned char byte = static_cast<unsigned char>(text[i]);
    if (!IsLeadByte(byte)) {
      repaired.push_back(text[i]);
    } else if (i + 1 < text.size() && IsTrailByte(static_cast<unsigned char>(text[i + 1]))) {
      repaired.append(text.substr(i, 2));
      ++i;
    } else {
      repaired.append("〓"_sj);
    }
  }
  return repaired;
}

// Quotes are needed for a control character, a space, a double quote or a
// comma outside a double-byte character.
bool NeedsQuotes(std::string_view item) {
  for (std::size_t i = 0; i < item.size(); ++i) {
    unsigned char byte = static_cast<unsigned char>(item[i]);
    // A lead byte skips its next byte, so a second byte is never tested as a character of its own.
    if (IsLeadByte(byte)) {
      ++i;
    } else if ((byte >= 0x01 && byte <= 0x20) || byte == '"' || byte == ',') {
      return true;
    }
  }
  return false;
}

// A field's text as its column holds it, before the quotes.
Text ItemOf(std::string_view value) { return EscapeField(ReplaceBrokenCharacters(value)); }

void AppendItem(Text& line, std::string_view item) {
  if (!NeedsQuotes(item)) {
    line.append(item);
    return;
  }
  // Quotes inside the item are doubled, so ab"c becomes "ab""c". Items that passed through
  // EscapeField hold none, so here the quoting comes from a space, a tab or a lone CR or LF.
  line.push_back('"');
  for (char byte : item) {
    if (byte == '"') line.push_back('"');
    line.push_back(byte);
  }
  line.push_back('"');
}

}  // namespace

Text EscapeField(std::string_view text) {
  // Only the pair is replaced: CR LF becomes $$, but a lone CR or LF stays and later makes the
  // item quoted. For example a,b"c becomes a，b”c, full-width forms that need no quotes.
  Text escaped = ReplaceAll(text, "\r\n", "$$");
  escaped = ReplaceAll(escaped, "\"", "”"_sj);
  return ReplaceAll(escaped, ",", "，"_sj);
}

Text BaseToLine() {
  Text line;
  for (std::size_t column = 0; column < kColumns.size(); ++column) {
    // A comma goes before every column but the first, even an empty one, so the line always has 68
    // columns and 67 commas.
    if (column > 0) line.push_back(',');
    const std::optional<Field> field = kColumns[column].field;
    // Columns 20 and 41 have no field and stay empty.
    if (!field) continue;
    Text& value = BaseField(*field);
    // value is a reference into the record, so fields 3, 7 and 9 stay half-width afterwards, and a
    // later OutputItem sees the converted text.
    if (IsHalfWidthField(*field)) value = ToHalfWidth(value);
    AppendItem(line, ItemOf(value));
  }
  return line;
}

// number is 1 to 68; at() throws std::out_of_range outside that range.
const OutputColumn& OutputColumnAt(int number) { return kColumns.at(number - 1); }

// The column's text after ItemOf, but without the half-width step or the quotes that BaseToLine
// adds; empty for columns 20 and 41.
Text OutputItem(int number) {
  const std::optional<Field> field = OutputColumnAt(number).field;
  return field ? ItemOf(BaseField(*field)) : Text();
}

bool SaveOutputFile(Platform& platform, const std::string& path,
                    const TextList& lines) {
  // The lines are joined by JoinLines and written in one call; the answer is the platform's.
  return platform.WriteWholeFile(path, JoinLines(lines));
}

}  // namespace orvel
