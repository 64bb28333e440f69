// The publisher of field 13 by the publisher code of field 1.
#include "dataset/publisher_dictionary.h"

#include <gtest/gtest.h>

#include <optional>

#include "common/book_record.h"
#include "common/run_error.h"
#include "platform/platform_fake.h"

namespace orvel {
namespace {

// Ends with a separator, since PubDB.dat is looked for inside it.
constexpr const char* kWorkFolder = "/work/";
constexpr const char* kPublisherFile = "/work/PubDB.dat";
// Set as the publisher before each lookup, so a lookup that writes nothing is told apart from one
// that writes an empty name.
constexpr const char* kUntouched = "untouched";

struct PublisherCase {
  const char* what;
  std::string dictionary;
  std::string code;
  std::string_view publisher;
};

// A line "|code|name" gives a name for a publisher code found anywhere in the line. The name runs
// to CR, LF or the end. Codes of 2 to 6 digits are tried from the shortest up. For example, for
// "9784123456789", "12" matches before "123". Only codes in group 4 give a name: 978 ISBN-13,
// ISBN-10 and the 18- and 26-character combined codes.
const PublisherCase kPublisherCases[] = {
    {"ISBN-13", "|12|見本出版\r\n"_sj.data(), "9784123456789", "見本出版"_sj},
    {"ISBN-10", "|12|見本出版\r\n"_sj.data(), "4123456789", "見本出版"_sj},
    {"18-character combined code", "|12|A\r\n", "412345678901930600", "A"},
    {"shortest code first", "|123|B\r\n|12|A\r\n", "9784123456789", "A"},
    {"longer code", "|12|A\r\n|5678|B\r\n", "9784567890123", "B"},
    {"six digits", "|567890|F\r\n", "9784567890123", "F"},
    {"seven digits are never tried", "|5678901|G\r\n", "9784567890123", kUntouched},
    {"trailing space kept", "|12|A \r\n", "9784123456789", "A "},
    {"key anywhere in a line", "x|12|A\r\n", "9784123456789", "A"},
    {"value ends at a lone LF", "|12|A\n|13|B", "9784123456789", "A"},
    {"value ends at a lone CR", "|12|A\r|13|B", "9784123456789", "A"},
    {"last line without a break", "|13|B\r\n|12|A", "9784123456789", "A"},
    {"zero byte ends the file", std::string("|13|B\r\n\0|12|A\r\n", 16), "9784123456789",
     kUntouched},
    {"no entry", "|99|A\r\n", "9784123456789", kUntouched},
    {"ISBN of another group", "|12|A\r\n|41|B\r\n", "9780123456789", kUntouched},
    {"979 prefix", "|12|A\r\n", "9791234567890", kUntouched},
    {"JAN code of another article", "|91|A\r\n|12|B\r\n", "4912345678904", kUntouched},
    {"26-character combined code of a JAN", "|91|A\r\n", "49123456789041234567890123",
     kUntouched},
    {"26-character combined ISBN code", "|12|A\r\n", "97841234567891920012345678", "A"},
    {"other first character", "|12|A\r\n", "0123456789", kUntouched},
    {"empty code", "|12|A\r\n", "", kUntouched},
    // "表" is 95 5C and "ポ" is 83 7C: the bytes pass through unchanged.
    {"double-byte names", "|12|表現ポ社\r\n"_sj.data(), "9784123456789", "表現ポ社"_sj},
};

// Each case gets a fresh platform and a cleared record, so no earlier dictionary or field carries
// over.
TEST(LookUpPublisherTest, Codes) {
  for (const PublisherCase& c : kPublisherCases) {
    FakePlatform platform;
    platform.files[kPublisherFile] = c.dictionary;
    ClearBase();
    BaseField(Field::kCode) = c.code;
    BaseField(Field::kPublisher) = kUntouched;
    // Reads field 1 and writes field 13 only when an entry matches.
    LookUpPublisher(platform, kWorkFolder);
    EXPECT_EQ(BaseField(Field::kPublisher), c.publisher) << c.what;
  }
}

// Without PubDB.dat, the lookup finds nothing and raises nothing.
TEST(LookUpPublisherTest, MissingFileIsAnEmptyDictionary) {
  FakePlatform platform;
  ClearBase();
  BaseField(Field::kCode) = "9784123456789";
  LookUpPublisher(platform, kWorkFolder);
  EXPECT_EQ(BaseField(Field::kPublisher), "");
}

// The file is read before the code is judged, so any code meets the error.
TEST(LookUpPublisherTest, UnreadableFileRaisesARunError) {
  FakePlatform platform;
  platform.unreadable_files[kPublisherFile] = true;
  ClearBase();
  BaseField(Field::kCode) = "0123456789";  // even without a publisher code
  EXPECT_THROW(LookUpPublisher(platform, kWorkFolder), RunError);
}

}  // namespace
}  // namespace orvel

namespace orvel {
namespace {

// The publisher code that an Unmatched line of PubDB.dat gets: the length
// group 4's ranges give, at each range's edges, not every length tried.
struct RangeCase {
  const char* code;
  std::optional<std::string_view> publisher_code;
};

// In group 4, a publisher code has 2 digits for 00–19, 3 for 200–699, 4 for 7000–8499, 5 for
// 85000–89999 and 6 for 900000–949999. From 950000 upward, no code is given. For example,
// "9784700012345" gives "7000".
const RangeCase kRangeCases[] = {
    {.code = "9784001234567", .publisher_code = "00"},
    {.code = "9784191234567", .publisher_code = "19"},
    {.code = "9784200123456", .publisher_code = "200"},
    {.code = "9784699123456", .publisher_code = "699"},
    {.code = "9784700012345", .publisher_code = "7000"},
    {.code = "9784849912345", .publisher_code = "8499"},
    {.code = "9784850001234", .publisher_code = "85000"},
    {.code = "9784899991234", .publisher_code = "89999"},
    {.code = "9784900000123", .publisher_code = "900000"},
    {.code = "9784949999123", .publisher_code = "949999"},
    {.code = "9784950000012", .publisher_code = std::nullopt},  // seven digits
    {.code = "9784999999912", .publisher_code = std::nullopt},
    {.code = "4051234568", .publisher_code = "05"},                   // ISBN-10
    {.code = "412345678901930600", .publisher_code = "12"},           // 18 characters
    {.code = "97843101234561920012345678", .publisher_code = "310"},  // 26 characters
    {.code = "9780123456789", .publisher_code = std::nullopt},        // another group
    {.code = "4912345678904", .publisher_code = std::nullopt},        // a JAN code
    {.code = "97847", .publisher_code = std::nullopt},                // cut short
    {.code = "9784１２3456789", .publisher_code = std::nullopt},      // not ASCII digits
    {.code = "", .publisher_code = std::nullopt},
};

TEST(PublisherCodeOfRangeTest, Ranges) {
  for (const RangeCase& c : kRangeCases) {
    // Returns no code when the input is not a group-4 code or is too short to hold the publisher's
    // digits.
    const std::optional<Text> code = PublisherCodeOfRange(c.code);
    // The Text is viewed as a string_view, so it compares with the expected optional.
    EXPECT_EQ(code ? std::optional<std::string_view>(*code) : std::nullopt, c.publisher_code)
        << c.code;
  }
}

}  // namespace
}  // namespace orvel
