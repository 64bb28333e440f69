// The label of field 14 by the publisher and the label's dictionary form.
#include "dataset/label_dictionary.h"

#include <gtest/gtest.h>

#include "common/book_record.h"
#include "common/run_error.h"
#include "platform/platform_fake.h"

namespace orvel {
namespace {

// The folder keeps its trailing slash, and kLabelFile is where LoadLabelDictionary must find the
// file inside it for these rows to match.
constexpr const char* kWorkFolder = "/work/";
constexpr const char* kLabelFile = "/work/LabelsDB.dat";

// One row: the dictionary's text, the publisher and label fields before NormalizeLabel, and the
// label expected after it.
struct LabelCase {
  const char* what;
  std::string_view dictionary;
  std::string_view publisher;
  std::string_view label;
  std::string_view result;
};

// Each dictionary line holds a publisher, a label key and a dictionary form, each after a bar. The
// key is half-width kana, while the label comes full-width with a middle dot, so a match needs the
// label brought to the key's form. The "publisher enters unchanged" row shows the publisher gets
// no such change.
const LabelCase kLabelCases[] = {
    {"dictionary form of the label", "|見本出版|ﾐﾎﾝﾌﾞﾝｺ|見本文庫\r\n"_sj, "見本出版"_sj,
     "ミホン・ブンコ"_sj, "見本文庫"_sj},
    {"empty publisher finds no publisher's line", "|見本出版|ﾐﾎﾝﾌﾞﾝｺ|見本文庫\r\n"_sj, "",
     "ミホン・ブンコ"_sj, "ミホン・ブンコ"_sj},
    {"empty publisher column", "|見本出版|ﾐﾎﾝﾌﾞﾝｺ|A\r\n||ﾐﾎﾝﾌﾞﾝｺ|B\r\n"_sj, "",
     "ミホン・ブンコ"_sj, "B"},
    {"empty label column", "|見本出版||C\r\n"_sj, "見本出版"_sj, "", "C"},
    {"publisher enters unchanged", "|ﾐﾎﾝ|ﾐﾎﾝﾌﾞﾝｺ|D\r\n"_sj, "ミホン"_sj,
     "ミホン・ブンコ"_sj, "ミホン・ブンコ"_sj},
    {"no entry", "|見本出版|ﾍﾞﾂ|E\r\n"_sj, "見本出版"_sj, "ミホン・ブンコ"_sj,
     "ミホン・ブンコ"_sj},
    {"empty file", "", "見本出版"_sj, "ミホン"_sj, "ミホン"_sj},
    // "表" is 95 5C and "ポ" is 83 7C, in the publisher and in the value.
    {"double-byte names", "|表現ポ社|ﾎﾟｹｯﾄ|ポケット表\r\n"_sj, "表現ポ社"_sj,
     "ポケット"_sj, "ポケット表"_sj},
};

TEST(NormalizeLabelTest, Labels) {
  for (const LabelCase& c : kLabelCases) {
    // A fresh platform and cleared fields for each row, so no row sees the file or the fields of
    // the one before.
    FakePlatform platform;
    platform.files[kLabelFile] = std::string(c.dictionary);
    ClearBase();
    BaseField(Field::kPublisher) = c.publisher;
    BaseField(Field::kLabel) = c.label;
    // The dictionary is loaded into state that NormalizeLabel reads later, so the load must come
    // first.
    LoadLabelDictionary(platform, kWorkFolder);
    NormalizeLabel();
    EXPECT_EQ(BaseField(Field::kLabel), c.result) << c.what;
  }
}

TEST(NormalizeLabelTest, EachLoadReplacesTheDictionary) {
  FakePlatform platform;
  platform.files[kLabelFile] = "|P|L|X\r\n";
  LoadLabelDictionary(platform, kWorkFolder);
  // With the file gone, the second load finds nothing and does not throw. The lines of the first
  // load must not survive it, or X would come back.
  platform.files.erase(kLabelFile);
  LoadLabelDictionary(platform, kWorkFolder);
  ClearBase();
  BaseField(Field::kPublisher) = "P";
  BaseField(Field::kLabel) = "L";
  NormalizeLabel();
  EXPECT_EQ(BaseField(Field::kLabel), "L");
}

TEST(NormalizeLabelTest, UnreadableFileRaisesARunErrorAndLeavesNoLines) {
  FakePlatform platform;
  platform.files[kLabelFile] = "|P|L|X\r\n";
  LoadLabelDictionary(platform, kWorkFolder);
  // Unreadable differs from missing: the load throws RunError. The earlier lines must still be
  // gone, so a caught error leaves an empty dictionary, not the previous one.
  platform.unreadable_files[kLabelFile] = true;
  EXPECT_THROW(LoadLabelDictionary(platform, kWorkFolder), RunError);
  ClearBase();
  BaseField(Field::kPublisher) = "P";
  BaseField(Field::kLabel) = "L";
  NormalizeLabel();
  EXPECT_EQ(BaseField(Field::kLabel), "L");
}

}  // namespace
}  // namespace orvel
