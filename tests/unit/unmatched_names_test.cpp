// The Unmatched file: the keys each look-up of a code that gave its line did
// not find, as the dictionary lines that let the next look-up find them, on
// small pages and dictionaries; and the keys each code names in the log.
#include "plugin/unmatched_names.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "common/book_record.h"
#include "dataset/author_dictionary.h"
#include "dataset/dictionary_file.h"
#include "tests/unit/record_look_up.h"

namespace orvel {
namespace {

using testing_support::ItemPage;
using testing_support::LookUpWithPage;
using testing_support::PutDictionaries;
using testing_support::WorkFolderFiles;

// A book of the fixture store: its code and what its item page shows.
struct Book {
  std::string_view code;
  std::string_view credits = {};
  std::string_view publisher = {};
  std::string_view label = {};
  bool item_page = true;  // false: no title heading, so no line
};

// Builds a book's item page. Credits, publisher and label each get their span only when set;
// otherwise an empty entry stands in their place. Credits and publisher sit inside the description
// div, and the label comes after the heading.
std::string PageOf(const Book& book) {
  const std::string credits =
      "<span class=\"item-c-author\">" + std::string(book.credits) + "</span>";
  const std::string publisher =
      "<span class=\"item-c-maker-magazine\"><a href=\"x\" onclick=\"t(1)\">" +
      std::string(book.publisher) + "</a></span>";
  const std::string label = "<span class=\"item-c-label\">" + std::string(book.label) + "</span>";
  // The heading carries itemprop="name" only when item_page is true; the plain <h1> is what makes
  // the look-up give no line.
  return ItemPage({"<div id=\"productDetailedDescription\">", book.credits.empty() ? "" : credits,
                   book.publisher.empty() ? "" : publisher, "</div>",
                   book.item_page ? "<h1 itemprop=\"name\">本</h1>"_sj : "<h1>本</h1>"_sj,
                   book.label.empty() ? "" : label, "</div>", "</div>"});
}

constexpr std::string_view kFirstLine =
    "# Orvel: 辞書に無かった名前です。見出しの下の行を、見出しの名前の辞書の末尾に写してください。"
    "値は自由に直せます。"_sj;

// The file's lines after its first: the headings, the lines, the count.
std::string FileWith(const std::vector<std::string_view>& lines) {
  // Each line, the last included, ends in CRLF, so the expected text matches FileText line for
  // line.
  std::string file = std::string(kFirstLine) + "\r\n";
  for (std::string_view line : lines) file += std::string(line) + "\r\n";
  return file;
}

// The last line, counting the lines left out.
constexpr std::string_view kNoneLeftOut =
    "# 書けなかった行（値かキーに縦線か改行があるか、ほかの行に隠れるもの）: 0"_sj;
// Differs from kNoneLeftOut only in the final count.
constexpr std::string_view kOneLeftOut =
    "# 書けなかった行（値かキーに縦線か改行があるか、ほかの行に隠れるもの）: 1"_sj;

struct UnmatchedCase {
  const char* what;
  std::vector<Book> books;
  WorkFolderFiles files;
  std::vector<std::string_view> file;  // after the first line
};

class UnmatchedNamesTest : public testing::Test {
 protected:
  // Look-ups leave their results in shared state (the base record read through BaseField, and the
  // state FreeAuthDB releases); clearing both keeps one test's look-ups from reaching the next.
  void TearDown() override {
    FreeAuthDB();
    ClearBase();
  }

  // Looks the books up in turn, keeping each code's names when it gave a
  // line; the keys each code names.
  std::vector<std::vector<UnmatchedKey>> LookUp(FakePlatform& platform,
                                                const std::vector<Book>& books) {
    std::vector<std::vector<UnmatchedKey>> keys;
    for (const Book& book : books) {
      UnmatchedOfCode code;
      // LookUpWithPage fills `code` with the names this look-up did not find, and its result is
      // empty when the page gave no line.
      const bool gave_line = LookUpWithPage(platform, book.code, PageOf(book), &code).has_value();
      // The publisher is read from the record this look-up just filled, so it must be taken before
      // the next book's look-up replaces it. A code without a line still pushes an empty list,
      // keeping one entry per book.
      keys.push_back(gave_line ? names_.AddCode(code, BaseField(Field::kPublisher))
                               : std::vector<UnmatchedKey>());
    }
    return keys;
  }

  // Builds the expected Unmatched file's text from the dictionaries now in the fake work folder.
  // texts[i] pairs with paths[i], and a dictionary absent from the folder leaves its entry as
  // constructed.
  std::string File(FakePlatform& platform) {
    DictionaryTexts texts;
    const char* paths[] = {"/work/AuthDB.dat", "/work/PubDB.dat", "/work/LabelsDB.dat"};
    for (std::size_t i = 0; i < texts.size(); ++i) {
      if (platform.files.contains(paths[i])) texts[i] = DictionaryText(platform.files[paths[i]]);
    }
    return names_.FileText(texts);
  }

  UnmatchedNames names_;
};

TEST_F(UnmatchedNamesTest, Files) {
  const UnmatchedCase cases[] = {
      {.what = "a contributor found is no line; two spellings of one key are one line, in "
               "the first spelling",
       .books = {{.code = "4912345678904", .credits = "見本 太郎 著, ミホン・ハナコ 画"_sj},
                 {.code = "4912345678904", .credits = "ﾐﾎﾝ ﾊﾅｺ 著, 星野 ひかり 原案"_sj}},
       .files = {.authors = "|見本太郎|見本 太郎|||\r\n"_sj},
       .file = {"# AuthDB.dat", "|ﾐﾎﾝﾊﾅｺ|ミホン・ハナコ|||"_sj,
                "|星野ひかり[原案]|星野 ひかり [原案]|||"_sj, "# PubDB.dat", "# LabelsDB.dat",
                kNoneLeftOut}},
      {.what = "the publisher's code by range, with the page's name trimmed; a seven-digit "
               "code and a code the dictionary holds give none",
       .books = {{.code = "9784310123456", .publisher = " 能登表現社　"_sj},
                 {.code = "4051234568", .publisher = "青嵐書房"_sj},
                 {.code = "9784999000012", .publisher = "七桁書房"_sj},
                 {.code = "9784778312053", .publisher = "月白"_sj}},
       .files = {.publishers = "|7783|月白コミックス\r\n"_sj},
       .file = {"# AuthDB.dat", "# PubDB.dat", "|310|能登表現社"_sj, "|05|青嵐書房"_sj,
                "# LabelsDB.dat", kNoneLeftOut}},
      {.what = "a label under the publisher the record holds; a page without a label gives "
               "none",
       .books = {{.code = "9784123456789", .label = "ミホン・ブンコ"_sj},
                 {.code = "9784123456789", .label = "見本文庫"_sj},
                 {.code = "9784123456789"}},
       .files = {.publishers = "|12|見本出版\r\n"_sj,
                 .labels = "|見本出版|見本文庫|見本文庫\r\n"_sj},
       .file = {"# AuthDB.dat", "# PubDB.dat", "# LabelsDB.dat",
                "|見本出版|ﾐﾎﾝﾌﾞﾝｺ|ミホン・ブンコ"_sj, kNoneLeftOut}},
      {.what = "a code that gave no line counts for nothing",
       .books = {{.code = "9784310123456",
                  .credits = "見本 太郎 著"_sj,
                  .label = "文庫"_sj,
                  .item_page = false}},
       .file = {"# AuthDB.dat", "# PubDB.dat", "# LabelsDB.dat", kNoneLeftOut}},
      {.what = "a name holding \"|\" is left out and counted",
       .books = {{.code = "4912345678904", .credits = "A|B 著, 花子 画"_sj}},
       .file = {"# AuthDB.dat", "|花子|花子|||"_sj, "# PubDB.dat", "# LabelsDB.dat", kOneLeftOut}},
      // "ポ" is 83 7C: the first line's name holds "|星人|" for the look-up.
      {.what = "a line that a line before it would hide is left out and counted",
       .books = {{.code = "4912345678904", .credits = "ナポ星人 著, 星人 画"_sj}},
       .file = {"# AuthDB.dat", "|ﾅﾎﾟ星人|ナポ星人|||"_sj, "# PubDB.dat", "# LabelsDB.dat",
                kOneLeftOut}},
  };
  for (const UnmatchedCase& c : cases) {
    // A fresh UnmatchedNames and platform for each case, so no names or dictionaries carry over
    // between cases.
    names_ = UnmatchedNames();
    FakePlatform platform;
    // The dictionaries must be in place before LookUp, since each look-up reads them to decide
    // what is unmatched.
    PutDictionaries(platform, c.files);
    // The returned keys are not checked here; only the whole file text is compared.
    LookUp(platform, c.books);
    EXPECT_EQ(File(platform), FileWith(c.file)) << c.what;
  }
}

// One book shows the order of keys and their deduplication. 見本 太郎 is in the author dictionary, so
// it gives no key. 花子 appears twice but gives one key. The publisher code 9784310123456 gives
// |310|. The label is keyed under the record's publisher name 能登表現社.
TEST_F(UnmatchedNamesTest, KeysOfEachCode) {
  FakePlatform platform;
  PutDictionaries(platform, {.authors = "|見本太郎|見本 太郎|||\r\n"_sj});
  const std::vector<std::vector<UnmatchedKey>> keys =
      LookUp(platform, {{.code = "9784310123456",
                         .credits = "見本 太郎 著, 花子 画, 花子 画"_sj,
                         .publisher = "能登表現社"_sj,
                         .label = "文庫"_sj}});
  const std::vector<UnmatchedKey> expected = {
      {DictionaryFile::kPublisher, "|310|"},
      {DictionaryFile::kAuthor, Text("|花子|"_sj)},
      {DictionaryFile::kLabel, Text("|能登表現社|文庫|"_sj)},
  };
  ASSERT_EQ(keys.size(), 1u);
  EXPECT_EQ(keys[0], expected);
  // The log text names each key's dictionary file before the key, in the keys' order, joined by ";
  // ".
  EXPECT_EQ(UnmatchedKeysText(keys[0]),
            "PubDB.dat |310|; AuthDB.dat |花子|; LabelsDB.dat |能登表現社|文庫|"_sj);
}

// Pasted at the end of each dictionary, every line is found: the next run
// finds nothing unmatched and stores the dictionary's names.
TEST_F(UnmatchedNamesTest, PastedLinesAreFound) {
  // Two books whose misses reach all three dictionaries.
  const std::vector<Book> books = {
      {.code = "9784310123456",
       .credits = "ミホン・ハナコ 著, 星野 ひかり 原案"_sj,
       .publisher = "能登表現社"_sj,
       .label = "ポケット・ソレイユ"_sj},
      {.code = "4051234568", .credits = "花子 著"_sj, .publisher = "青嵐書房"_sj},
  };
  FakePlatform platform;
  PutDictionaries(platform, {.authors = "|見本太郎|見本 太郎|||\r\n"_sj,
                             .publishers = "|7783|月白コミックス\r\n"_sj,
                             .labels = "|月白コミックス|ﾕﾐﾊﾘﾂﾞｷ|弓張月\r\n"_sj});
  // First run, to gather the misses that the file will list.
  LookUp(platform, books);
  const TextList lines = SplitLines(File(platform));
  // Points at the dictionary named by the latest heading. Until the first heading it is null, so
  // nothing is appended; after that, lines starting with "#", the headings and the last count
  // included, are skipped.
  std::string* dictionary = nullptr;
  for (const Text& line : lines) {
    if (line == "# AuthDB.dat") dictionary = &platform.files["/work/AuthDB.dat"];
    if (line == "# PubDB.dat") dictionary = &platform.files["/work/PubDB.dat"];
    if (line == "# LabelsDB.dat") dictionary = &platform.files["/work/LabelsDB.dat"];
    if (!line.starts_with("#") && dictionary != nullptr) *dictionary += line + "\r\n";
  }
  // Cleared so the second run's keys come only from its own look-ups.
  names_ = UnmatchedNames();
  const std::vector<std::vector<UnmatchedKey>> keys = LookUp(platform, books);
  // Both books' key lists are empty: with the pasted lines in the dictionaries, nothing is left
  // unmatched.
  EXPECT_EQ(keys, std::vector<std::vector<UnmatchedKey>>(2));
  // Only the first line, the three headings and a zero count remain.
  EXPECT_EQ(File(platform),
            FileWith({"# AuthDB.dat", "# PubDB.dat", "# LabelsDB.dat", kNoneLeftOut}));
}

}  // namespace
}  // namespace orvel
