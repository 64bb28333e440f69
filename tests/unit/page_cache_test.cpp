// The page cache on the in-memory platform: what a run keeps, what it takes
// back online and offline, entries damaged every way, the bound on the
// folder, and that nothing changes without one.
#include "plugin/page_cache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "common/host_services.h"
#include "common/outcome_log_format.h"
#include "host/isbn_check.h"
#include "host/outcome_log_reader.h"
#include "platform/platform_fake.h"
#include "plugin/batch_run.h"
#include "plugin/page_cache_entry.h"
#include "plugin/plugin_settings.h"
#include "text/shift_jis_literal.h"

namespace orvel {
namespace {

namespace log = outcome_log;
using std::chrono::days;
using std::chrono::seconds;

constexpr const char* kWork = "/work/";
constexpr const char* kOutput = "/work/out.csv";
constexpr const char* kLog = "/work/run.tsv";
constexpr const char* kCacheFolder = "/work/cache";
const std::string kHost = "books.example";
const std::string kSearch = "https://" + kHost + "/search?sitem=";

// Codes whose check digits the stand-in host's check accepts.
const std::string kA = "9784000000017";
const std::string kB = "9784000000024";
const std::string kC = "9784000000031";
const std::string kD = "9784000000048";
const std::string kE = "9784000000055";

// Stands in for the host's check function: it returns a pointer into a static string, so the text
// stays valid until the next call overwrites it.
const char* ORVEL_STDCALL CheckCode(const char* code) {
  static std::string answer;
  answer = korvane::NormaliseCode(code);
  return answer.c_str();
}

int ORVEL_STDCALL OtherService() { return 0; }

// Item and search addresses share kHost, so entries keyed by host and code in the cache match what
// AddBook puts in the store.
std::string ItemUrl(const std::string& code) { return "https://" + kHost + "/item/" + code; }

// Gives a search page whose one result link points at the given address; a test can point it at
// another code's item page to make an entry lead elsewhere.
std::string SearchPage(const std::string& link) {
  return "<html>\n<div l-id=search-c-item-text-01><a href=\"" + link + "\">x</a></div>\n</html>\n";
}

// The extra markup goes after the paragraph and before the closing tag, which lets the size test
// add a large comment without disturbing the title heading.
std::string ItemPage(const std::string& title, const std::string& more = "") {
  return "<html>\n<h1 itemprop=\"name\">" + title + "</h1>\n<p>\n</p>\n" + more + "</html>\n";
}

// The fake platform, also noting every page written to a file (as a
// download or the cache writes the scratch file) and every file read.
class RecordingPlatform : public FakePlatform {
 public:
  std::vector<std::string> pages_written;  // each page's bytes, in order
  std::vector<std::string> files_read;

  // Wraps every page file the platform opens, so each page is recorded only when its write
  // finishes successfully.
  std::unique_ptr<PageSink> OpenPageFile(const std::string& path) override {
    return std::make_unique<Recorder>(*this, path, FakePlatform::OpenPageFile(path));
  }
  // Records the path before reading, so a test can show a file was never opened even when the read
  // would fail.
  bool ReadWholeFile(const std::string& path, std::string* contents) override {
    files_read.push_back(path);
    return FakePlatform::ReadWholeFile(path, contents);
  }

 private:
  class Recorder : public PageSink {
   public:
    Recorder(RecordingPlatform& platform, std::string path, std::unique_ptr<PageSink> file)
        : platform_(platform), path_(std::move(path)), file_(std::move(file)) {}
    bool Begin() override { return file_->Begin(); }
    bool Write(std::string_view bytes) override { return file_->Write(bytes); }
    // Copies the whole file as the fake platform holds it once Finish succeeds; a discarded or
    // failed write adds nothing to pages_written.
    bool Finish() override {
      const bool finished = file_->Finish();
      if (finished) platform_.pages_written.push_back(platform_.files[path_]);
      return finished;
    }
    void Discard() override { file_->Discard(); }

   private:
    RecordingPlatform& platform_;
    std::string path_;
    std::unique_ptr<PageSink> file_;
  };
};

// What one run left: the output, the messages, the requests, the pages
// written to the scratch file, and each code's outcome and cache cells.
struct RunResult {
  std::string output;
  std::vector<std::string> messages;
  std::vector<std::string> downloads;
  std::vector<std::string> pages_written;
  std::vector<std::string> outcomes;
  std::vector<std::string> pages_from;
  std::vector<std::string> ages;
};

class PageCacheTest : public ::testing::Test {
 protected:
  // Every host service resolves to a stub returning zero; the check function is set after the
  // loop, so it replaces any stub the loop put under that name. The relative cache setting
  // resolves against kWork to kCacheFolder.
  void SetUp() override {
    for (const char* name : kHostServiceNames) {
      platform_.host_symbols[name] = reinterpret_cast<void*>(&OtherService);
    }
    platform_.host_symbols["ISBNChkFunc"] = reinterpret_cast<void*>(&CheckCode);
    platform_.environment["ORVEL_LOG"] = kLog;
    platform_.environment["ORVEL_CACHE_DIR"] = "cache";
  }

  // Puts both pages of a findable book in the store: the search page links to the item page, whose
  // heading holds the title.
  void AddBook(const std::string& code, const std::string& title) {
    platform_.store[kSearch + code].body = SearchPage(ItemUrl(code));
    platform_.store[ItemUrl(code)].body = ItemPage(title);
  }

  // The books of most tests: A and B give lines; the store knows nothing
  // of C; D's item page has no title heading; E's search fails.
  void AddStore() {
    AddBook(kA, "First");
    AddBook(kB, "Second");
    platform_.store[kSearch + kC].body = "<html>\nno result\n</html>\n";
    AddBook(kD, "Fourth");
    platform_.store[ItemUrl(kD)].body = "<html>\n<p>maintenance</p>\n</html>\n";
    platform_.store[kSearch + kE] = {
        .fails = true, .failure = DownloadFailure::kHttpStatus, .status = 500};
  }

  // Overrides apply to this run only: the environment is saved first and restored after RunBatch.
  // The recorded lists and the log are cleared beforehand, so the result holds just this run's
  // requests, pages and logged codes. Codes are joined with CR LF, one per line.
  RunResult Run(const std::vector<std::string>& codes,
                const std::map<std::string, std::string>& environment = {}) {
    auto before = platform_.environment;
    for (const auto& [name, value] : environment) platform_.environment[name] = value;
    platform_.messages.clear();
    platform_.downloads.clear();
    platform_.pages_written.clear();
    platform_.files_read.clear();
    platform_.files.erase(kLog);
    std::string list;
    for (const std::string& code : codes) list += code + "\r\n";
    RunBatch(platform_, LoadPluginSettings(platform_), kWork, kOutput, list.c_str());
    platform_.environment = before;

    // Aggregate initialisation fills the first four fields in declaration order; the three log
    // columns are appended below, one cell per logged code.
    RunResult result{platform_.files[kOutput], platform_.messages, platform_.downloads,
                     platform_.pages_written};
    const korvane::OutcomeLogText read = korvane::ReadOutcomeLog(platform_.files[kLog]);
    for (const korvane::LoggedCode& code : read.codes) {
      result.outcomes.emplace_back(code.Cell(log::kOutcome));
      result.pages_from.emplace_back(code.Cell(log::kPagesFrom));
      result.ages.emplace_back(code.Cell(log::kCacheAgeDays));
    }
    return result;
  }

  static std::string EntryPath(const std::string& code, const std::string& host = kHost) {
    return std::string(kCacheFolder) + "/" + PageCacheFileName(host, code);
  }

  // Names come back in the order ListFolder gives them, which the first test compares with the
  // order A then B.
  std::vector<std::string> CacheFiles() {
    std::vector<std::string> names;
    for (const Platform::FolderEntry& entry : platform_.ListFolder(kCacheFolder)) {
      names.push_back(entry.name);
    }
    return names;
  }

  // The time is floored to whole seconds of the platform clock, the same precision the age test
  // compares a rewritten entry against.
  PageCacheEntry EntryOf(const std::string& code, const std::string& title) {
    return PageCacheEntry{
        .store_host = kHost,
        .code = code,
        .kept_at = std::chrono::floor<seconds>(platform_.wall_clock),
        .search = {.url = kSearch + code, .status = 200, .body = SearchPage(ItemUrl(code))},
        .item = {.url = ItemUrl(code), .status = 200, .body = ItemPage(title)}};
  }

  RecordingPlatform platform_;
};

// Runs the same five codes first with no cache folder configured, so that the first cached run can
// be compared field by field with plain behaviour; the folder setting is put back before that run.
TEST_F(PageCacheTest, KeptPagesServeLaterRunsOnlineAndOffline) {
  AddStore();
  const std::vector<std::string> codes = {kA, kB, kC, kD, kE};
  platform_.environment.erase("ORVEL_CACHE_DIR");
  const RunResult without_cache = Run(codes);
  platform_.environment["ORVEL_CACHE_DIR"] = "cache";

  // The first run with a cache asks the store for everything, as before,
  // and keeps only the two look-ups whose item page parsed.
  const RunResult first = Run(codes);
  EXPECT_EQ(first.output, without_cache.output);
  EXPECT_EQ(first.messages, without_cache.messages);
  EXPECT_EQ(first.downloads, without_cache.downloads);
  EXPECT_EQ(first.pages_written, without_cache.pages_written);
  EXPECT_EQ(first.outcomes, without_cache.outcomes);
  EXPECT_EQ(first.pages_from,
            (std::vector<std::string>{"store", "store", "store", "store", "store"}));
  EXPECT_EQ(first.ages, std::vector<std::string>(5, ""));
  // C found nothing, D's item page had no title and E's search failed, so only A and B leave
  // entries.
  EXPECT_EQ(CacheFiles(),
            (std::vector<std::string>{PageCacheFileName(kHost, kA), PageCacheFileName(kHost, kB)}));

  // A day later, online: A and B come from the cache, the rest from the
  // store; a book the store added since is found.
  platform_.wall_clock += days(1);
  AddBook(kC, "Third");
  const RunResult second = Run(codes);
  EXPECT_EQ(second.downloads, (std::vector<std::string>{kSearch + kC, ItemUrl(kC), kSearch + kD,
                                                        ItemUrl(kD), kSearch + kE}));
  EXPECT_EQ(second.pages_from,
            (std::vector<std::string>{"cache", "cache", "store", "store", "store"}));
  EXPECT_EQ(second.ages, (std::vector<std::string>{"1.0", "1.0", "", "", ""}));
  EXPECT_EQ(second.messages, without_cache.messages);
  EXPECT_EQ(second.outcomes, (std::vector<std::string>{
                                 "line written", "line written", "line written",
                                 "not an item page (no title heading)", "search download failed"}));

  // Offline: not one request; the scratch file holds each kept page as its
  // download left it, in the same order; a code without an entry gives no
  // line and no message.
  const RunResult offline = Run(codes, {{"ORVEL_OFFLINE", "1"}});
  EXPECT_TRUE(offline.downloads.empty());
  EXPECT_TRUE(offline.messages.empty());
  EXPECT_EQ(offline.output, second.output);
  EXPECT_EQ(offline.outcomes,
            (std::vector<std::string>{"line written", "line written", "line written",
                                      "not in the page cache", "not in the page cache"}));
  EXPECT_EQ(offline.pages_from, (std::vector<std::string>{"cache", "cache", "cache", "", ""}));
  EXPECT_EQ(offline.pages_written, std::vector<std::string>(second.pages_written.begin(),
                                                            second.pages_written.begin() + 6));
}

// With four codes in flight the cache serves and keeps the same: a code
// with kept pages starts no download, and the runs give what one code at a
// time gives, requests in any order.
TEST_F(PageCacheTest, SeveralCodesInFlightKeepAndTakeTheSame) {
  const std::vector<std::string> codes = {kA, kB, kC, kD, kE};
  // Each sequence starts from a fresh platform. SetUp is called by hand because the fixture ran it
  // only once before the test, and assigning a new platform drops its symbols and environment.
  auto sequence = [&](const std::map<std::string, std::string>& in_flight) {
    platform_ = RecordingPlatform();
    SetUp();
    AddStore();
    std::vector<RunResult> results;
    results.push_back(Run(codes, in_flight));
    platform_.wall_clock += days(1);
    AddBook(kC, "Third");
    results.push_back(Run(codes, in_flight));
    auto offline = in_flight;
    offline["ORVEL_OFFLINE"] = "1";
    results.push_back(Run(codes, offline));
    // Downloads are sorted because four codes in flight may finish in any order; the other lists
    // are compared as logged.
    for (RunResult& result : results) std::sort(result.downloads.begin(), result.downloads.end());
    return results;
  };
  const std::vector<RunResult> serial = sequence({});
  const std::vector<RunResult> in_flight = sequence({{"ORVEL_PARALLEL", "4"}});
  for (std::size_t run = 0; run < serial.size(); ++run) {
    SCOPED_TRACE("run " + std::to_string(run + 1));
    EXPECT_EQ(in_flight[run].output, serial[run].output);
    EXPECT_EQ(in_flight[run].messages, serial[run].messages);
    EXPECT_EQ(in_flight[run].downloads, serial[run].downloads);
    EXPECT_EQ(in_flight[run].outcomes, serial[run].outcomes);
    EXPECT_EQ(in_flight[run].pages_from, serial[run].pages_from);
    EXPECT_EQ(in_flight[run].ages, serial[run].ages);
  }
  // The third run of each sequence is offline, so with codes in flight it must still make no
  // request at all.
  EXPECT_TRUE(in_flight[2].downloads.empty());
}

// Where the entry's bytes are in a run of the cache's own: the ends of its
// fields, for cutting it at each.
std::vector<std::size_t> FieldEnds(const std::string& entry) {
  // Reads four bytes at the offset as a little-endian unsigned value: the bytes 05 00 00 00 give
  // 5.
  auto u32 = [&](std::size_t at) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(entry[at + i]);
    return value;
  };
  // The first two ends are fixed offsets; after them each text field is a four-byte length
  // followed by that many bytes, and an end is recorded after its length and after its bytes.
  std::vector<std::size_t> ends = {8, 16};
  std::size_t at = 16;
  for (int text = 0; text < 2; ++text) {  // host, code
    ends.push_back(at + 4);
    at += 4 + u32(at);
    ends.push_back(at);
  }
  // Each page is a length-prefixed URL and then twelve bytes, the last four of which give the
  // compressed body's length. The body is then cut once more at its midpoint, so a cut can fall
  // inside compressed data.
  for (int page = 0; page < 2; ++page) {
    ends.push_back(at + 4);
    at += 4 + u32(at);  // URL
    ends.push_back(at);
    const std::size_t compressed = u32(at + 8);
    ends.insert(ends.end(), {at + 4, at + 8, at + 12, at + 12 + compressed / 2});
    at += 12 + compressed;
    ends.push_back(at);
  }
  // The last cut drops only the final byte of the entry.
  ends.push_back(entry.size() - 1);
  return ends;
}

TEST_F(PageCacheTest, DamagedEntriesAreDownloadedAgainOnlineAndAbsentOffline) {
  AddBook(kA, "First");
  // Sets the page bound that MostEntryBytes is given below, so the oversized row is exactly one
  // entry's limit of padding past a real entry.
  platform_.environment["ORVEL_MAX_PAGE_MB"] = "1";
  const RunResult reference = Run({kA});
  ASSERT_EQ(reference.outcomes, std::vector<std::string>{"line written"});
  const std::string good = platform_.files.at(EntryPath(kA));

  // Every damaged entry holds pages titled "Damaged" (or "Foreign"), so
  // that its text reaching the output would show.
  const std::string damaged = *EncodePageCacheEntry(EntryOf(kA, "Damaged"));
  struct Row {
    std::string name;
    std::function<void(RecordingPlatform&, const std::string& path)> damage;
    bool serves_offline = false;
  };
  auto contents = [](std::string bytes) {
    return [bytes](RecordingPlatform& p, const std::string& path) { p.files[path] = bytes; };
  };
  // Each flip clears or sets the lowest bit of one byte, keeping the entry's length unchanged.
  auto flipped = [&](std::size_t at) {
    std::string bytes = damaged;
    bytes[at] = static_cast<char>(bytes[at] ^ 0x01);
    return contents(bytes);
  };
  const std::vector<std::size_t> ends = FieldEnds(damaged);
  std::vector<Row> rows = {
      {.name = "missing",
       .damage = [](RecordingPlatform& p, const std::string& path) { p.files.erase(path); }},
      {.name = "empty", .damage = contents("")},
      {.name = "a flipped byte in the time", .damage = flipped(9)},
      {.name = "a flipped byte in the item page", .damage = flipped(damaged.size() - 10)},
      {.name = "a flipped byte in the CRC", .damage = flipped(damaged.size() - 1)},
      {.name = "a folder in its place",
       .damage =
           [](RecordingPlatform& p, const std::string& path) {
             p.files.erase(path);
             p.made_folders.insert(path);
           }},
      {.name = "larger than any entry",
       .damage = contents(damaged + std::string(MostEntryBytes(1024 * 1024), 'x'))},
      {.name = "another store's", .damage = contents(*EncodePageCacheEntry([&] {
                                    PageCacheEntry entry = EntryOf(kA, "Foreign");
                                    entry.store_host = "other.example";
                                    return entry;
                                  }()))},
      {.name = "another code's", .damage = contents(*EncodePageCacheEntry([&] {
                                   PageCacheEntry entry = EntryOf(kA, "Foreign");
                                   entry.code = kB;
                                   return entry;
                                 }()))},
      {.name = "a search page that leads elsewhere", .damage = contents(*EncodePageCacheEntry([&] {
                                                       PageCacheEntry entry =
                                                           EntryOf(kA, "Foreign");
                                                       entry.search.body = SearchPage(ItemUrl(kB));
                                                       return entry;
                                                     }()))},
      // Too old, or from the future, for an online run; offline, any age.
      {.name = "older than MaxAgeDays",
       .damage = contents(*EncodePageCacheEntry([&] {
         PageCacheEntry entry = EntryOf(kA, "First");
         entry.kept_at -= days(30);
         return entry;
       }())),
       .serves_offline = true},
      {.name = "from the future",
       .damage = contents(*EncodePageCacheEntry([&] {
         PageCacheEntry entry = EntryOf(kA, "First");
         entry.kept_at += days(2);
         return entry;
       }())),
       .serves_offline = true},
  };
  // Adds one row for each field end, each holding the entry cut just before that byte.
  for (std::size_t end : ends) {
    rows.push_back(
        {.name = "cut at byte " + std::to_string(end), .damage = contents(damaged.substr(0, end))});
  }

  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Folders from an earlier row are cleared, so the check below sees only a folder planted by
    // this row.
    platform_.made_folders.clear();
    row.damage(platform_, EntryPath(kA));
    const RunResult online = Run({kA});
    // Online, any damage must lead to both pages being downloaded again, the same output as the
    // reference run and no message.
    EXPECT_EQ(online.downloads, (std::vector<std::string>{kSearch + kA, ItemUrl(kA)}));
    EXPECT_EQ(online.output, reference.output);
    EXPECT_TRUE(online.messages.empty());
    EXPECT_EQ(online.pages_from, std::vector<std::string>{"store"});
    // Rewritten whole, except where a folder stands.
    if (platform_.made_folders.count(EntryPath(kA)) == 0) {
      // The online run writes at the same clock as the reference run, so the rewritten entry must
      // match the good bytes exactly.
      EXPECT_EQ(platform_.files[EntryPath(kA)], good);
    }

    // Damaged again because the online run replaced the entry with a good one.
    row.damage(platform_, EntryPath(kA));
    const RunResult offline = Run({kA}, {{"ORVEL_OFFLINE", "1"}});
    EXPECT_TRUE(offline.downloads.empty());
    EXPECT_TRUE(offline.messages.empty());
    // Only the two age rows are served offline; every other damage behaves like a missing entry.
    EXPECT_EQ(offline.outcomes, std::vector<std::string>{
                                    row.serves_offline ? "line written" : "not in the page cache"});
    EXPECT_EQ(offline.output, row.serves_offline ? reference.output : "");
    for (const RunResult* run : {&online, &offline}) {
      EXPECT_EQ(run->output.find("Damaged"), std::string::npos);
      EXPECT_EQ(run->output.find("Foreign"), std::string::npos);
    }
    platform_.made_folders.clear();
    // Restores the good entry and clears folders so the next row damages a known starting state.
    platform_.files[EntryPath(kA)] = good;
  }
}

TEST_F(PageCacheTest, AFileTooLargeToBeAnEntryIsNeverRead) {
  AddBook(kA, "First");
  platform_.environment["ORVEL_MAX_PAGE_MB"] = "1";
  // One byte larger than the most an entry may hold under a 1 MB page bound.
  platform_.files[EntryPath(kA)] = std::string(MostEntryBytes(1024 * 1024) + 1, 'x');
  Run({kA}, {{"ORVEL_OFFLINE", "1"}});
  // The offline run must decide from the size alone: not one read of that path is recorded.
  EXPECT_EQ(std::count(platform_.files_read.begin(), platform_.files_read.end(), EntryPath(kA)), 0);
}

TEST_F(PageCacheTest, AgeRefreshAndTheirLimits) {
  struct Row {
    const char* name;
    seconds age;                                     // of the entry at the run
    std::map<std::string, std::string> environment;  // of the run
    bool downloaded;
  };
  const Row rows[] = {
      {.name = "a second short of 30 days", .age = days(30) - seconds(1), .downloaded = false},
      {.name = "30 days", .age = days(30), .downloaded = true},
      {.name = "MaxAgeDays=0: always",
       .age = seconds(0),
       .environment = {{"ORVEL_CACHE_MAX_AGE_DAYS", "0"}},
       .downloaded = true},
      {.name = "MaxAgeDays=400",
       .age = days(399),
       .environment = {{"ORVEL_CACHE_MAX_AGE_DAYS", "400"}},
       .downloaded = false},
      {.name = "refreshed",
       .age = seconds(0),
       .environment = {{"ORVEL_CACHE_REFRESH", "1"}},
       .downloaded = true},
      {.name = "refreshed offline: offline wins",
       .age = seconds(0),
       .environment = {{"ORVEL_CACHE_REFRESH", "1"}, {"ORVEL_OFFLINE", "1"}},
       .downloaded = false},
      {.name = "offline, a year old",
       .age = days(365),
       .environment = {{"ORVEL_OFFLINE", "1"}},
       .downloaded = false},
  };
  AddBook(kA, "First");
  // Each row erases the entry, keeps a fresh one at the current clock, then ages it by the row's
  // amount before the measured run. The clock keeps advancing across rows, but each entry is
  // written anew, so only the row's age counts.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    platform_.files.erase(EntryPath(kA));
    Run({kA});
    const std::string kept = platform_.files.at(EntryPath(kA));
    platform_.wall_clock += row.age;
    const RunResult run = Run({kA}, row.environment);
    // A download always means both the search and the item page, so the count is two or none.
    EXPECT_EQ(run.downloads.size(), row.downloaded ? 2u : 0u);
    EXPECT_EQ(run.outcomes, std::vector<std::string>{"line written"});
    if (row.downloaded) {
      // Written again, with this run's time.
      EXPECT_EQ(DecodePageCacheEntry(platform_.files.at(EntryPath(kA)), 1 << 20)->kept_at,
                std::chrono::floor<seconds>(platform_.wall_clock));
    } else {
      EXPECT_EQ(platform_.files.at(EntryPath(kA)), kept);
      EXPECT_EQ(run.pages_from, std::vector<std::string>{"cache"});
    }
  }

  // The pages of one code, whatever their age, for a look-up that explains
  // it.
  PluginSettings settings = LoadPluginSettings(platform_);
  std::unique_ptr<PageCache> cache =
      PageCache::ForRun(platform_, settings.cache, kWork, kHost, 1 << 20);
  std::optional<PageCacheEntry> pages = cache->PagesOf(kA);
  ASSERT_TRUE(pages);
  EXPECT_EQ(pages->item.url, ItemUrl(kA));
  EXPECT_EQ(pages->item.body, ItemPage("First"));
  EXPECT_EQ(pages->search.url, kSearch + kA);
  // Find applies the age limit of a run, so a year-old entry is refused while PagesOf still
  // returns it.
  EXPECT_FALSE(cache->Find(kA));  // a year old for a run
  EXPECT_FALSE(cache->PagesOf(kB));
}

// An ISBN-13 of its first twelve digits.
std::string WithCheckDigit(const std::string& twelve) {
  // Weights alternate 1 and 3 from the first digit. For 978400000001 the sum is 53, so the check
  // digit is (10 - 3) % 10 = 7, giving kA.
  int sum = 0;
  for (std::size_t i = 0; i < twelve.size(); ++i) sum += (twelve[i] - '0') * (i % 2 == 0 ? 1 : 3);
  return twelve + static_cast<char>('0' + (10 - sum % 10) % 10);
}

// A page of `bytes` random printable characters, which compress little.
std::string Noise(std::size_t bytes, std::uint32_t seed) {
  std::string noise;
  for (std::size_t i = 0; i < bytes; ++i) {
    // A linear congruential step; the top six bits give 0 to 63, so each character lies between
    // '0' and 'o'.
    seed = seed * 1664525u + 1013904223u;
    noise.push_back(static_cast<char>('0' + (seed >> 26)));
  }
  return noise;
}

TEST_F(PageCacheTest, BeyondMaxMBTheOldestEntriesGo) {
  platform_.environment["ORVEL_CACHE_MAX_MB"] = "1";
  // Ten look-ups of about 190 KB each once compressed: twice the bound.
  std::vector<std::string> codes;
  // The codes end in 1000 to 1009, each followed by its computed check digit.
  for (int i = 0; i < 10; ++i) {
    const std::string code = WithCheckDigit("97840000" + std::to_string(1000 + i));
    codes.push_back(code);
    AddBook(code, "Book" + std::to_string(i));
    // Each item page carries 250 KiB of noise in a comment. At six bits of information per byte it
    // compresses to roughly three quarters, about 190 KB.
    platform_.store[ItemUrl(code)].body = ItemPage("Book", "<!--" + Noise(250 * 1024, i) + "-->\n");
  }
  // An entry from last month, which goes first, and a file of the person's,
  // which stays and does not count.
  const std::string old_entry = EntryPath("9784000000109");
  platform_.files[old_entry] = *EncodePageCacheEntry(EntryOf("9784000000109", "Old"));
  // Dated 31 days back, older than every entry this run writes, so it is the first to be removed.
  platform_.modified_times[old_entry] = platform_.wall_clock - days(31);
  platform_.files[std::string(kCacheFolder) + "/notes.txt"] = std::string(900 * 1024, 'n');

  const RunResult run = Run(codes);
  EXPECT_EQ(run.outcomes, std::vector<std::string>(10, "line written"));
  std::uint64_t total = 0;
  std::vector<std::string> kept;
  // The folder total leaves out notes.txt, which is not an entry and must neither be removed nor
  // count toward the bound.
  for (const Platform::FolderEntry& entry : platform_.ListFolder(kCacheFolder)) {
    if (entry.name == "notes.txt") continue;
    total += entry.size;
    kept.push_back(entry.name);
  }
  EXPECT_LE(total, 1024u * 1024u);
  EXPECT_EQ(platform_.files.count(std::string(kCacheFolder) + "/notes.txt"), 1u);
  EXPECT_EQ(platform_.files.count(old_entry), 0u);
  // The newest: the last codes of the run, all written in the same second.
  ASSERT_GE(kept.size(), 3u);
  ASSERT_LT(kept.size(), 10u);
  for (std::size_t i = 0; i < codes.size(); ++i) {
    // The entries that remain must be the last kept.size() codes of the run. With five kept, codes
    // 5 to 9 stay and 0 to 4 are gone. The assert above keeps this subtraction from wrapping.
    const bool newest = i >= codes.size() - kept.size();
    EXPECT_EQ(platform_.files.count(EntryPath(codes[i])), newest ? 1u : 0u) << i;
  }
}

TEST_F(PageCacheTest, WithoutACacheNothingIsKeptOrAsked) {
  AddStore();
  platform_.environment.erase("ORVEL_CACHE_DIR");
  const RunResult run = Run({kA, kB, kC});
  // With no folder configured, no code logs where its pages came from, no folder is created and no
  // file under the cache path is read.
  EXPECT_EQ(run.pages_from, std::vector<std::string>(3, ""));
  EXPECT_TRUE(platform_.made_folders.empty());
  EXPECT_TRUE(CacheFiles().empty());
  for (const std::string& path : platform_.files_read) {
    EXPECT_FALSE(path.starts_with(kCacheFolder)) << path;
  }

  // Offline without a folder: still no request at all.
  const RunResult offline = Run({kA, kB, kC}, {{"ORVEL_OFFLINE", "1"}});
  EXPECT_TRUE(offline.downloads.empty());
  // Offline mode without a cache still makes no request; every code is logged as not in the page
  // cache and no line is written.
  EXPECT_EQ(offline.outcomes, std::vector<std::string>(3, "not in the page cache"));
  EXPECT_EQ(offline.output, "");
}

TEST_F(PageCacheTest, AnEntryThatCannotBeWrittenChangesNothing) {
  AddBook(kA, "First");
  // Builds the scratch path by replacing the entry suffix on the entry path with the unfinished
  // suffix; marking it unwritable makes the cache's write fail.
  const std::string unfinished =
      EntryPath(kA).substr(0, EntryPath(kA).size() - kEntrySuffix.size()) +
      std::string(kUnfinishedSuffix);
  platform_.unwritable_files[unfinished] = true;
  const RunResult run = Run({kA});
  // The failed write must not affect the run: the line is written, no message appears and no file
  // is left in the folder.
  EXPECT_EQ(run.outcomes, std::vector<std::string>{"line written"});
  EXPECT_TRUE(run.messages.empty());
  EXPECT_TRUE(CacheFiles().empty());
}

TEST(PageCacheFolderTest, FolderAsConfigured) {
  struct Row {
    std::string configured;
    std::string work;
    std::string folder;
  };
  // Relative settings are joined to the working folder and trailing separators are dropped. A
  // Shift_JIS trailing byte equal to a backslash is kept as part of its character.
  const Row rows[] = {
      {.configured = "cache", .work = "/work/", .folder = "/work/cache"},
      {.configured = "cache/", .work = "/work/", .folder = "/work/cache"},
      {.configured = "/var/cache/orvel", .work = "/work/", .folder = "/var/cache/orvel"},
      {.configured = "C:\\Orvel\\cache\\", .work = "C:\\w\\", .folder = "C:\\Orvel\\cache"},
      {.configured = "\\\\server\\share", .work = "C:\\w\\", .folder = "\\\\server\\share"},
      // "表" is 0x95 0x5C: its second byte is no separator.
      {.configured = std::string("キャッシュ表"_sj),
       .work = "C:\\w\\",
       .folder = "C:\\w\\" + std::string("キャッシュ表"_sj)},
      {.configured = std::string("表\\"_sj),
       .work = "C:\\w\\",
       .folder = "C:\\w\\" + std::string("表"_sj)},
  };
  FakePlatform platform;
  for (const Row& row : rows) {
    PageCacheSettings settings;
    settings.folder = row.configured;
    EXPECT_EQ(PageCache::ForRun(platform, settings, row.work, kHost, 1)->folder(), row.folder)
        << row.configured;
  }
  // Default settings configure no folder, so ForRun gives no cache at all rather than one with an
  // empty folder.
  EXPECT_EQ(PageCache::ForRun(platform, PageCacheSettings{}, "/w/", kHost, 1), nullptr);
}

}  // namespace
}  // namespace orvel
