// The contributor path per code: re-reading a 5 MB "AuthDB.dat" with one
// contributor line stored through it, beside its floor (one read of the file
// and one memmem per name looked up), the searches a look-up could use, and
// the item page parser on a 200 KB page whose contributor line names 20
// people.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/book_record.h"
#include "dataset/author_dictionary.h"
#include "dataset/credits.h"
#include "dataset/dictionary_form.h"
#include "main/parse_item_page.h"
#include "platform/platform.h"
#include "platform/platform_fake.h"
#include "text/text.h"

namespace orvel {
namespace {

// The dictionary grows in whole entries until it reaches 5,242,880 bytes, so it ends slightly past
// this size. The counters below divide by 1e6, so they report about 5.24 MB.
constexpr std::size_t kDictionaryBytes = 5 * 1024 * 1024;
// The page filler stops once the page reaches this many Shift-JIS bytes, checked before the EUC-JP
// conversion. The served page can therefore differ slightly in size.
constexpr std::size_t kPageBytes = 200 * 1024;

// Left-pads with zeros to `width`; a longer number is kept whole. Number(7, 6) is "000007", and
// Number(1234567, 6) is "1234567" with no padding.
std::string Number(int value, int width) {
  std::string digits = std::to_string(value);
  return std::string(width - std::min<int>(width, digits.size()), '0') + digits;
}

// About 5 MB of entries "|名前NNNNNN|名前 NNNNNN|ﾅﾏｴ|作家|", with the three
// names of the benchmark's contributor line at the very end, so every look-up
// searches the whole text.
std::string AuthorDictionary() {
  // Reserves a little above the target so that building the filler entries rarely reallocates.
  std::string dictionary;
  dictionary.reserve(kDictionaryBytes + 256);
  for (int i = 0; dictionary.size() < kDictionaryBytes; ++i) {
    dictionary += "|" + Text("名前"_sj) + Number(i, 6) + "|" + Text("名前 "_sj) +
                  Number(i, 6) + "|" + Text("ﾅﾏｴ|作家|"_sj) + "\r\n";
  }
  // These three entries come after the filler, so memmem or find must scan about 5 MB before
  // reaching any of them.
  dictionary += Text("|青木[監修]|青木 一郎|ｱｵｷ|監修者|\r\n"_sj);
  dictionary += Text("|赤井|赤井 二郎|ｱｶｲ||\r\n"_sj);
  dictionary += Text("|緑川|緑川 三郎|ﾐﾄﾞﾘｶﾜ||\r\n"_sj);
  return dictionary;
}

// The contributor line of every code, and the enclosed keys its names are
// looked up by.
const Text& ContributorLine() {
  // A function-local static, built on first use and shared by every benchmark that classifies this
  // line.
  static const Text line = Text("青木 監修／赤井 著／緑川 イラスト"_sj);
  return line;
}

std::vector<Text> EnclosedKeys() {
  std::vector<Text> keys;
  // The separator arguments are the same ones passed to StoreContributors below, so these keys are
  // what a look-up during a run would search for.
  for (const Text& entry : ClassifyCredits(ContributorLine(), "／"_sj, "／"_sj, "")) {
    // The '|' on each side makes a match cover a whole field between separators, not part of a
    // longer name.
    keys.push_back("|" + DictionaryForm(entry) + "|");
  }
  return keys;
}

// "AuthDB.dat" in a temporary work folder, removed with the object.
class DictionaryFolder {
 public:
  // mkdtemp fills in the XXXXXX in place. If it fails, or the file cannot be written, folder_
  // stays empty, ok() is false and the destructor removes nothing.
  explicit DictionaryFolder(const std::string& dictionary) {
    char folder_template[] = "/tmp/orvel-bench-XXXXXX";
    if (mkdtemp(folder_template) == nullptr) return;
    folder_ = folder_template;
    if (!Platform::Default().WriteWholeFile(path(), dictionary)) folder_.clear();
  }
  ~DictionaryFolder() {
    if (folder_.empty()) return;
    Platform::Default().RemoveFile(path());
    // std::remove can delete a directory only once it is empty, so the file is removed first.
    std::remove(folder_.c_str());
  }
  bool ok() const { return !folder_.empty(); }
  // The trailing '/' lets LoadAuthDB add the file name straight onto the folder.
  std::string work_folder() const { return folder_ + "/"; }
  std::string path() const { return work_folder() + "AuthDB.dat"; }

 private:
  std::string folder_;
};

// One code's work on contributors: the dictionary read again from the file,
// one contributor line classified and stored.
void BM_ReReadAuthorDictionaryPerCode(benchmark::State& state) {
  // Uses the real platform, so each iteration pays for a real file read.
  Platform& platform = Platform::Default();
  const std::string dictionary = AuthorDictionary();
  const DictionaryFolder folder(dictionary);
  if (!folder.ok()) {
    state.SkipWithError("cannot write AuthDB.dat");
    return;
  }
  for (auto _ : state) {
    // Each iteration starts from an empty record, so it measures one code's work and not leftovers
    // from the previous one.
    ClearBase();
    LoadAuthDB(platform, folder.work_folder());
    StoreContributors(ClassifyCredits(ContributorLine(), "／"_sj, "／"_sj, ""), true, true,
                      true, "");
    benchmark::DoNotOptimize(BaseField(Field::kFirstContributor).data());
  }
  // The full names "青木 一郎" and "緑川 三郎" appear only in the dictionary's last entries. Finding them
  // in the fields shows that the look-up used the file rather than keeping the names as written in
  // the line.
  if (BaseField(Field::kFirstContributor) != Text("青木 一郎"_sj) ||
      BaseField(Field::kFurtherContributors) != Text("緑川 三郎"_sj)) {
    state.SkipWithError("the dictionary was not used");
  }
  // Called once after timing, so freeing the dictionary is not part of the per-code cost.
  FreeAuthDB();
  state.counters["dictionary_MB"] = static_cast<double>(dictionary.size()) / 1e6;
  state.SetLabel("time per code");
}
BENCHMARK(BM_ReReadAuthorDictionaryPerCode)
    ->Name("AuthorDictionaryPerCode/load_and_store")
    ->Unit(benchmark::kMillisecond);

// What no look-up can avoid: the file read through the platform into a
// buffer kept from the previous code, and one memmem per name.
void BM_ReReadAuthorDictionaryFloor(benchmark::State& state) {
  Platform& platform = Platform::Default();
  const std::string dictionary = AuthorDictionary();
  const DictionaryFolder folder(dictionary);
  if (!folder.ok()) {
    state.SkipWithError("cannot write AuthDB.dat");
    return;
  }
  const std::vector<Text> keys = EnclosedKeys();
  // Declared outside the loop, so every read after the first reuses the buffer's capacity, as
  // stated above.
  std::string contents;
  for (auto _ : state) {
    platform.ReadWholeFile(folder.path(), &contents);
    for (const Text& key : keys) {
      // DoNotOptimize keeps each memmem result live. Without it the compiler could drop searches
      // whose result is unused.
      benchmark::DoNotOptimize(memmem(contents.data(), contents.size(), key.data(), key.size()));
    }
  }
  state.counters["dictionary_MB"] = static_cast<double>(dictionary.size()) / 1e6;
  state.counters["names"] = static_cast<double>(keys.size());
}
BENCHMARK(BM_ReReadAuthorDictionaryFloor)
    ->Name("AuthorDictionaryPerCode/floor_read_memmem")
    ->Unit(benchmark::kMillisecond);

// The read alone, to see how the floor divides.
void BM_ReReadAuthorDictionaryReadOnly(benchmark::State& state) {
  Platform& platform = Platform::Default();
  const DictionaryFolder folder(AuthorDictionary());
  if (!folder.ok()) {
    state.SkipWithError("cannot write AuthDB.dat");
    return;
  }
  std::string contents;
  for (auto _ : state) {
    platform.ReadWholeFile(folder.path(), &contents);
    benchmark::DoNotOptimize(contents.data());
  }
}
BENCHMARK(BM_ReReadAuthorDictionaryReadOnly)
    ->Name("AuthorDictionaryPerCode/read_only")
    ->Unit(benchmark::kMillisecond);

// The searches a look-up could use, each for the three names over the text.
template <typename Search>
void SearchKeys(benchmark::State& state, Search search) {
  // Built outside any timing, so only the searches are measured.
  const std::string dictionary = AuthorDictionary();
  const std::vector<Text> keys = EnclosedKeys();
  // Each search must agree with string_view::find on all keys before timing. A search that is fast
  // but wrong ends the benchmark with an error instead of a time.
  for (const Text& key : keys) {
    if (search(std::string_view(dictionary), std::string_view(key)) !=
        std::string_view(dictionary).find(key)) {
      state.SkipWithError("the search does not find the first occurrence");
      return;
    }
  }
  for (auto _ : state) {
    for (const Text& key : keys) benchmark::DoNotOptimize(search(dictionary, key));
  }
  // Counts the whole text once per key, even though the names sit at its end. With three keys and
  // about 5.24 MB, that is roughly 15.7 MB per iteration.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * keys.size() *
                                                    dictionary.size()));
}

std::size_t Offset(std::string_view text, const char* found) {
  // A null from memmem becomes kNotFound, so that it can be compared with the other searches'
  // offsets.
  return found == nullptr ? kNotFound : static_cast<std::size_t>(found - text.data());
}

void BM_SearchMemmem(benchmark::State& state) {
  SearchKeys(state, [](std::string_view text, std::string_view key) {
    return Offset(text, static_cast<const char*>(
                            memmem(text.data(), text.size(), key.data(), key.size())));
  });
}
BENCHMARK(BM_SearchMemmem)->Name("DictionarySearch/memmem")->Unit(benchmark::kMillisecond);

void BM_SearchStringView(benchmark::State& state) {
  SearchKeys(state, [](std::string_view text, std::string_view key) { return text.find(key); });
}
BENCHMARK(BM_SearchStringView)
    ->Name("DictionarySearch/string_view_find")
    ->Unit(benchmark::kMillisecond);

template <typename Searcher>
std::size_t SearchWith(std::string_view text, std::string_view key) {
  // The searcher is built from the key on every call, so building its shift tables is timed along
  // with the scan.
  const auto found = std::search(text.begin(), text.end(), Searcher(key.begin(), key.end()));
  return found == text.end() ? kNotFound : static_cast<std::size_t>(found - text.begin());
}

void BM_SearchHorspool(benchmark::State& state) {
  // The iterators are string_view's, because SearchKeys passes both the text and the key as
  // string_view.
  SearchKeys(state, SearchWith<std::boyer_moore_horspool_searcher<std::string_view::iterator>>);
}
BENCHMARK(BM_SearchHorspool)
    ->Name("DictionarySearch/boyer_moore_horspool")
    ->Unit(benchmark::kMillisecond);

void BM_SearchBoyerMoore(benchmark::State& state) {
  SearchKeys(state, SearchWith<std::boyer_moore_searcher<std::string_view::iterator>>);
}
BENCHMARK(BM_SearchBoyerMoore)
    ->Name("DictionarySearch/boyer_moore")
    ->Unit(benchmark::kMillisecond);

// Shift-JIS to the EUC-JP bytes that the store serves.
std::string ToEucJp(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    unsigned char lead = static_cast<unsigned char>(text[i]);
    // A single byte from 0xA1 to 0xDF gets 0x8E in front. A two-byte character is worked out
    // arithmetically: for lead 0x82 and trail 0xA0, row = (0x82 - 0x70) * 2 - 1 = 35. The trail is
    // at least 0x9F, so row becomes 36 and cell = 0xA0 - 0x7E = 34. The output is 0xA4 0xA2.
    if (lead >= 0xA1 && lead <= 0xDF) {
      out += '\x8E';
      out += static_cast<char>(lead);
    } else if (IsLeadByte(lead) && i + 1 < text.size()) {
      unsigned char trail = static_cast<unsigned char>(text[++i]);
      int row = (lead < 0xA0 ? lead - 0x70 : lead - 0xB0) * 2 - 1;
      int cell = trail >= 0x80 ? trail - 0x20 : trail - 0x1F;
      if (trail >= 0x9F) {
        ++row;
        cell = trail - 0x7E;
      }
      out += static_cast<char>(row | 0x80);
      out += static_cast<char>(cell | 0x80);
    } else {
      // Other bytes are copied unchanged. This includes a lead byte at the very end with no trail
      // after it.
      out += static_cast<char>(lead);
    }
  }
  return out;
}

// An item page of about 200 KB: the heading, a description section whose
// contributor line names 20 people with their roles, the details list,
// notes blocks and a long list of related items.
std::string ItemPage() {
  // The roles repeat every ten names, so each of the 20 contributors gets a role and each role is
  // used twice.
  static constexpr std::string_view kRoles[] = {
      " 著"_sj, "（原作）"_sj, " 作画"_sj, " イラスト"_sj, " 監修"_sj,
      " 翻訳"_sj, " 編"_sj, " その他"_sj, " 解説"_sj, " キャラクター原案"_sj};
  Text credits;
  for (int i = 0; i < 20; ++i) {
    if (i > 0) credits += ", ";
    credits += "<a href=\"https://books.example/search?author=" + std::to_string(i) +
               "\">" + Text("著者名"_sj) + Number(i, 2) + "</a>" + Text(kRoles[i % 10]);
  }
  // The page is built in Shift-JIS and converted to EUC-JP only at the end, so the parser gets
  // bytes encoded as the store serves them.
  Text page = Text(
      "<!DOCTYPE html>\n<html lang=\"ja\">\n<head>\n<meta charset=\"EUC-JP\">\n"
      "<title>星降る港の記録（3） | サンプル書店</title>\n</head>\n<body>\n"
      "<dt><a href=\"//images.books.example/book/cabinet/0012/1.jpg\" onclick=\"z(this)\" "
      "class=\"photo\"><img src=\"x.jpg\"></a></dt>\n"
      "<h1 itemprop=\"name\">星降る港の記録（3）<span class=\"subTitle\">（限定版）</span></h1>\n"
      "<span class=\"price\" itemprop=\"price\" content=\"792\">792円</span>\n"
      "<div id=\"productDetailedDescription\" class=\"item-c-description\">\n"
      "<ul>\n\t<li>2025年02月14日</li>\n</ul>\n"_sj);
  page += "<span class=\"item-c-author\">" + credits + "</span><br>\n";
  page += Text(
      "<span><a href=\"/p/1\" class=\"bpbls\" onclick=\"t(1)\">港町書房</a></span>\n</div>\n"
      "<li><span class=\"categoryName\">サイズ</span><span class=\"categoryValue\">Ｂ６</span></li>\n"
      "<li><span class=\"categoryName\">ページ数</span><span class=\"categoryValue\">208p</span></li>\n"
      "<li><span class=\"categoryName\">発売日</span><span class=\"categoryValue\">2025年02月14日</span></li>\n"
      "<span class=\"item-c-label\">港町コミックス</span>\n"
      "<p><b>【内容情報】</b></p>\n<p>ORV-0042</p>\n"
      "<table border=\"0\" bgcolor=\"#EEEECC\"><tr><td><dl><dt>特典</dt><dd>ポストカード</dd></dl></td></tr></table>\n"_sj);
  // Related-item rows are appended until the page reaches kPageBytes, so the parser has to look
  // past a long tail of markup.
  for (int i = 0; page.size() < kPageBytes; ++i) {
    page += "<li class=\"related\"><a href=\"https://books.example/item/" + Number(i, 6) +
            "\">" + Text("関連する本のタイトル　第"_sj) + std::to_string(i) +
            Text("巻</a><span class=\"related-price\">660円（税込）</span></li>\n"_sj);
  }
  page += "</body>\n</html>\n";
  return ToEucJp(page);
}

void BM_ParseItemPageWithTwentyContributors(benchmark::State& state) {
  // The page lives in the fake platform's file map under this path, so the loop does no disk work
  // and times the parser alone.
  FakePlatform platform;
  const std::string page_path = "/work/Temp.html";
  platform.files[page_path] = ItemPage();
  // This is the start of the page's cover <dt> line, passed to the parser as its cover marker.
  const std::string cover_marker = "<dt><a href=\"//images.books.example/book/cabinet/";
  for (auto _ : state) {
    ClearBase();
    benchmark::DoNotOptimize(ParseItemPage(platform, page_path, cover_marker));
  }
  // An empty title or empty further contributors after the loop means the parser found nothing.
  // The timing would then not reflect real parsing, so the run ends with an error.
  if (BaseField(Field::kTitle).empty() || BaseField(Field::kFurtherContributors).empty()) {
    state.SkipWithError("the page was not parsed");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(platform.files[page_path].size()));
  state.counters["page_KB"] = static_cast<double>(platform.files[page_path].size()) / 1024;
}
BENCHMARK(BM_ParseItemPageWithTwentyContributors)
    ->Name("ParseItemPage/twenty_contributors")
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace orvel
