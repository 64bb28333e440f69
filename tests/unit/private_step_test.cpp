// The private step, switched on by the marker file.
#include "dataset/private_step.h"

#include <gtest/gtest.h>

#include "common/book_record.h"
#include "platform/platform_fake.h"

namespace orvel {
namespace {

// The step runs only when this file exists. Its contents do not matter.
constexpr const char* kMarker = "/work/Temp.html.orvel_private";

struct SizeCase {
  std::string_view size;
  std::string_view result;
};

// With the marker present, the size is rewritten per case, the item link and field 18 are cleared,
// and the fourth argument goes into the content information.
TEST(ApplyPrivateStepTest, WithTheMarkerFile) {
  const SizeCase cases[] = {
      {"文庫"_sj, "A6"},
      {"コミック"_sj, ""},
      {"B6", "B6"},
      {"コミック文庫"_sj, "A6"},
      {"文庫判"_sj, "A6判"_sj},
  };
  for (const SizeCase& c : cases) {
    FakePlatform platform;
    platform.files[kMarker] = "";
    // The record's fields are shared state, so each case starts from a cleared record.
    ClearBase();
    BaseField(Field::kSize) = c.size;
    BaseField(Field::kItemLink) = "https://books.example/item/x";
    BaseField(Field::kEmpty18) = "eighteen";
    ApplyPrivateStep(platform, kMarker, "", "content");
    EXPECT_EQ(BaseField(Field::kSize), c.result) << c.size;
    EXPECT_EQ(BaseField(Field::kItemLink), "");
    EXPECT_EQ(BaseField(Field::kEmpty18), "");
    EXPECT_EQ(BaseField(Field::kContentInformation), "content");
  }
}

// Without the marker, no field changes, and the content argument is not stored.
TEST(ApplyPrivateStepTest, WithoutTheMarkerFileNothingChanges) {
  FakePlatform platform;
  ClearBase();
  BaseField(Field::kSize) = "文庫"_sj;
  BaseField(Field::kItemLink) = "https://books.example/item/x";
  BaseField(Field::kEmpty18) = "eighteen";
  ApplyPrivateStep(platform, kMarker, "", "content");
  EXPECT_EQ(BaseField(Field::kSize), "文庫"_sj);
  EXPECT_EQ(BaseField(Field::kItemLink), "https://books.example/item/x");
  EXPECT_EQ(BaseField(Field::kEmpty18), "eighteen");
  EXPECT_EQ(BaseField(Field::kContentInformation), "");
}

}  // namespace
}  // namespace orvel
