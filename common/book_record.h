// The one book record: 66 Shift-JIS text fields, numbered 1 to 66, that the
// batch run, the page parser and the dictionaries fill for the current code.
#ifndef ORVEL_COMMON_BOOK_RECORD_H_
#define ORVEL_COMMON_BOOK_RECORD_H_

#include <array>
#include <cstdint>

#include "text/text.h"

namespace orvel {

// The fields by name, each with its number, as the record's table lists
// them. The unnamed ones are never filled and stay empty.
enum class Field : int {
  kCode = 1,
  kTitle = 2,
  kEmpty3 = 3,  // written in half-width form, like 7 and 9
  kSecondTitlePart = 4,
  kVolume = 5,
  kFirstContributor = 6,
  kFirstContributorSecondText = 7,
  kSecondContributor = 8,
  kSecondContributorSecondText = 9,
  kFurtherContributors = 10,
  kClassificationCode = 11,
  kEmpty12 = 12,
  kPublisher = 13,
  kLabel = 14,
  kEmpty15 = 15,
  kSize = 16,
  kItemLink = 17,
  kEmpty18 = 18,  // the private step writes an empty text
  kContentInformation = 19,
  kPurchaseStatus = 20,
  kListPrice = 21,
  kTaxSetting = 22,
  kEmpty23 = 23,
  kSecondTaxSetting = 24,
  kReleaseYear = 25,
  kReleaseMonth = 26,
  kReleaseDay = 27,
  kEmpty28 = 28,
  kEmpty29 = 29,
  kEmpty30 = 30,
  kEmpty31 = 31,
  kEmpty32 = 32,
  kEmpty33 = 33,
  kEmpty34 = 34,
  kPageCount = 35,
  kNotes = 36,
  kCoverImage = 37,
  kEmpty38 = 38,
  kEmpty39 = 39,
  kEmpty40 = 40,
  kEmpty41 = 41,
  kEmpty42 = 42,
  kEmpty43 = 43,
  kEmpty44 = 44,
  kReadStatus = 45,
  kEmpty46 = 46,
  kEmpty47 = 47,
  kEmpty48 = 48,
  kEmpty49 = 49,
  kEmpty50 = 50,
  kEmpty51 = 51,
  kEmpty52 = 52,
  kEmpty53 = 53,
  kEmpty54 = 54,
  kEmpty55 = 55,
  kEmpty56 = 56,
  kEmpty57 = 57,
  kEmpty58 = 58,
  kEmpty59 = 59,
  kEmpty60 = 60,
  kEmpty61 = 61,
  kEmpty62 = 62,
  kEmpty63 = 63,
  kFirstContributorThirdText = 64,
  kEmpty65 = 65,
  kEmpty66 = 66,
};

struct TBase {
  static constexpr int kFieldCount = 66;

  std::int32_t reserved = 0;  // a leading slot the host's layout has; unused
  std::array<Text, kFieldCount> fields;

  // Field `number`, 1 to 66.
  Text& At(int number) { return fields.at(number - 1); }
  const Text& At(int number) const { return fields.at(number - 1); }
};

// The record of the current code, module-level for the library's lifetime.
TBase& Base();

inline Text& BaseField(Field field) { return Base().At(static_cast<int>(field)); }
// By number, for code that walks every field.
inline Text& BaseField(int number) { return Base().At(number); }

// Empties fields 1 to 66.
void ClearBase();

}  // namespace orvel

#endif  // ORVEL_COMMON_BOOK_RECORD_H_
