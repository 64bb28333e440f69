#include "common/output_line.h"

#include <array>
#include <optional>

#include "common/book_record.h"
#include "platform/platform.h"
#include "text/text_helpers.h"

namespace orvel {

namespace {

// The field that stands in each output column (numbered in the comments),
// in the host's import order; columns 20 and 41 are always empty.
constexpr std::optional<Field> kEmptyColumn = std::nullopt;
constexpr std::array<std::optional<Field>, kOutputColumnCount> kFieldOfColumn = {
    Field::kCode,                        // 1
    Field::kTitle,                       // 2
    Field::kEmpty3,                      // 3
    Field::kSecondTitlePart,             // 4
    Field::kVolume,                      // 5
    Field::kFirstContributor,            // 6
    Field::kFirstContributorSecondText,  // 7
    Field::kSecondContributor,           // 8
    Field::kSecondContributorSecondText, // 9
    Field::kFurtherContributors,         // 10
    Field::kClassificationCode,          // 11
    Field::kEmpty12,                     // 12
    Field::kPublisher,                   // 13
    Field::kLabel,                       // 14
    Field::kEmpty15,                     // 15
    Field::kSize,                        // 16
    Field::kItemLink,                    // 17
    Field::kEmpty18,                     // 18
    Field::kContentInformation,          // 19
    kEmptyColumn,                        // 20
    Field::kPurchaseStatus,              // 21
    Field::kListPrice,                   // 22
    Field::kTaxSetting,                  // 23
    Field::kEmpty23,                     // 24
    Field::kSecondTaxSetting,            // 25
    Field::kReleaseYear,                 // 26
    Field::kReleaseMonth,                // 27
    Field::kReleaseDay,                  // 28
    Field::kEmpty28,                     // 29
    Field::kEmpty29,                     // 30
    Field::kEmpty30,                     // 31
    Field::kEmpty31,                     // 32
    Field::kEmpty32,                     // 33
    Field::kEmpty33,                     // 34
    Field::kEmpty34,                     // 35
    Field::kPageCount,                   // 36
    Field::kNotes,                       // 37
    Field::kCoverImage,                  // 38
    Field::kEmpty38,                     // 39
    Field::kEmpty39,                     // 40
    kEmptyColumn,                        // 41
    Field::kEmpty40,                     // 42
    Field::kEmpty41,                     // 43
    Field::kEmpty42,                     // 44
    Field::kEmpty43,                     // 45
    Field::kEmpty44,                     // 46
    Field::kReadStatus,                  // 47
    Field::kEmpty46,                     // 48
    Field::kEmpty47,                     // 49
    Field::kEmpty48,                     // 50
    Field::kEmpty49,                     // 51
    Field::kEmpty50,                     // 52
    Field::kEmpty51,                     // 53
    Field::kEmpty52,                     // 54
    Field::kEmpty53,                     // 55
    Field::kEmpty54,                     // 56
    Field::kEmpty55,                     // 57
    Field::kEmpty56,                     // 58
    Field::kEmpty57,                     // 59
    Field::kEmpty58,                     // 60
    Field::kEmpty59,                     // 61
    Field::kEmpty60,                     // 62
    Field::kEmpty61,                     // 63
    Field::kEmpty62,                     // 64
    Field::kEmpty63,                     // 65
    Field::kFirstContributorThirdText,   // 66
    Field::kEmpty65,                     // 67
    Field::kEmpty66,                     // 68
};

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
    if (IsLeadByte(byte)) {
      ++i;
    } else if ((byte >= 0x01 && byte <= 0x20) || byte == '"' || byte == ',') {
      return true;
    }
  }
  return false;
}

void AppendItem(Text& line, std::string_view item) {
  if (!NeedsQuotes(item)) {
    line.append(item);
    return;
  }
  line.push_back('"');
  for (char byte : item) {
    if (byte == '"') line.push_back('"');
    line.push_back(byte);
  }
  line.push_back('"');
}

}  // namespace

Text EscapeField(std::string_view text) {
  Text escaped = ReplaceAll(text, "\r\n", "$$");
  escaped = ReplaceAll(escaped, "\"", "”"_sj);
  return ReplaceAll(escaped, ",", "，"_sj);
}

Text BaseToLine() {
  Text line;
  for (std::size_t column = 0; column < kFieldOfColumn.size(); ++column) {
    if (column > 0) line.push_back(',');
    const std::optional<Field> field = kFieldOfColumn[column];
    if (!field) continue;
    Text& value = BaseField(*field);
    if (IsHalfWidthField(*field)) value = ToHalfWidth(value);
    AppendItem(line, EscapeField(ReplaceBrokenCharacters(value)));
  }
  return line;
}

bool SaveOutputFile(Platform& platform, const std::string& path,
                    const TextList& lines) {
  return platform.WriteWholeFile(path, JoinLines(lines));
}

}  // namespace orvel
