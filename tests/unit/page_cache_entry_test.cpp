// The page cache's entry format: its bytes, and what a damaged entry gives
// (nothing, whatever the damage).
#include "plugin/page_cache_entry.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <functional>
#include <string>

namespace orvel {
namespace {

using namespace std::string_view_literals;
using std::chrono::seconds;
using std::chrono::sys_seconds;

constexpr std::uint64_t kMostPage = 1024 * 1024;

// Little-endian numbers, for rows that write fields by hand.
std::string U32(std::uint32_t value) {
  std::string bytes;
  for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<char>(value >> shift));
  return bytes;
}

PageCacheEntry SmallEntry() {
  return PageCacheEntry{.store_host = "h",
                        .code = "9",
                        .kept_at = sys_seconds(seconds(1700000000)),
                        .search = {.url = "u", .status = 200, .body = ""},
                        .item = {.url = "v", .status = 200, .body = "ab"}};
}

// The whole entry of SmallEntry, field by field.
// clang-format off
const std::string kSmallEntryBytes(
    "ORVELPC\x01"                          // mark and version
    "\x00\xF1\x53\x65\x00\x00\x00\x00"     // 1700000000 s
    "\x01\x00\x00\x00" "h"                 // store host
    "\x01\x00\x00\x00" "9"                 // code
    "\x01\x00\x00\x00" "u"                 // search page: URL,
    "\xC8\x00\x00\x00"                     //   status 200,
    "\x00\x00\x00\x00"                     //   0 bytes,
    "\x08\x00\x00\x00"                     //   8 compressed:
    "\x78\x9C\x03\x00\x00\x00\x00\x01"     //
    "\x01\x00\x00\x00" "v"                 // item page: URL,
    "\xC8\x00\x00\x00"                     //   status 200,
    "\x02\x00\x00\x00"                     //   2 bytes,
    "\x0A\x00\x00\x00"                     //   10 compressed:
    "\x78\x9C\x4B\x4C\x02\x00\x01\x26\x00\xC4"
    "\xE9\x27\x4D\xCF",                    // CRC-32 of all before
    82);
// clang-format on

TEST(PageCacheEntryTest, BytesOfASmallEntry) {
  EXPECT_EQ(EncodePageCacheEntry(SmallEntry()), kSmallEntryBytes);
  EXPECT_EQ(DecodePageCacheEntry(kSmallEntryBytes, kMostPage), SmallEntry());
}

TEST(PageCacheEntryTest, RoundTripOfRealisticPages) {
  PageCacheEntry entry = SmallEntry();
  entry.code = "978-4\x83\x7C";              // any bytes the host's check answers
  entry.kept_at = sys_seconds(seconds(-5));  // before 1970: a wrong clock, kept as it is
  for (int i = 0; i < 5000; ++i) entry.search.body += "<tr><td>" + std::to_string(i * 7919) + "\n";
  entry.item.body = std::string("\0\xFF\r\n", 4);
  entry.item.status = 399;
  std::optional<std::string> bytes = EncodePageCacheEntry(entry);
  ASSERT_TRUE(bytes);
  EXPECT_LT(bytes->size(), entry.search.body.size() / 2);  // compressed
  EXPECT_EQ(DecodePageCacheEntry(*bytes, kMostPage), entry);
  // A page exactly at the bound is kept; one byte over is not.
  EXPECT_EQ(DecodePageCacheEntry(*bytes, entry.search.body.size()), entry);
  EXPECT_FALSE(DecodePageCacheEntry(*bytes, entry.search.body.size() - 1));
}

TEST(PageCacheEntryTest, WhatIsNeverWritten) {
  struct Case {
    const char* name;
    std::function<void(PageCacheEntry&)> change;
  };
  const Case cases[] = {
      {"a failed status", [](PageCacheEntry& e) { e.item.status = 404; }},
      {"no status", [](PageCacheEntry& e) { e.search.status = 0; }},
      {"a URL too long",
       [](PageCacheEntry& e) { e.item.url.assign(kMostEntryTextBytes + 1, 'x'); }},
      {"a code too long", [](PageCacheEntry& e) { e.code.assign(kMostEntryTextBytes + 1, '9'); }},
  };
  for (const Case& c : cases) {
    PageCacheEntry entry = SmallEntry();
    c.change(entry);
    EXPECT_FALSE(EncodePageCacheEntry(entry)) << c.name;
  }
}

// Bytes with the CRC made right again after an edit, so that the checks
// behind it are reached.
std::string Resealed(const std::string& bytes) {
  const std::string body = bytes.substr(0, bytes.size() - 4);
  const uLong crc = crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(body.data()),
                          static_cast<uInt>(body.size()));
  return body + U32(static_cast<std::uint32_t>(crc));
}

TEST(PageCacheEntryTest, DamagedEntriesAreNone) {
  struct Case {
    const char* name;
    std::string bytes;
  };
  const std::string& whole = kSmallEntryBytes;
  auto with = [&](std::size_t at, std::string_view replacement) {
    std::string bytes = whole;
    bytes.replace(at, replacement.size(), replacement);
    return bytes;
  };
  // Resealing alone spoils nothing: each row below fails for its own edit.
  ASSERT_TRUE(DecodePageCacheEntry(Resealed(whole), kMostPage));
  const Case cases[] = {
      {"empty", ""},
      {"the mark alone", whole.substr(0, 8)},
      {"another version", with(7, "\x02"sv)},
      {"one byte more", whole + "x"},
      {"a flipped byte in the time", with(9, "\xF0"sv)},
      {"a flipped byte in the page", with(47, "\x04"sv)},
      {"a flipped byte in the CRC", with(81, "\xCE"sv)},
      // Past the CRC, the checks behind it.
      {"a host length past the end", Resealed(with(16, "\xFF\xFF\x00\x00"sv))},
      {"a URL length past the end", Resealed(with(26, "\x00\x00\x01\x00"sv))},
      {"a status of 400", Resealed(with(31, "\x90\x01"sv))},
      {"a status of 99", Resealed(with(31, "\x63\x00"sv))},
      {"a page longer than it inflates to", Resealed(with(60, "\x03"sv))},
      {"a page shorter than it inflates to", Resealed(with(60, "\x01"sv))},
      {"a page past the bound", Resealed(with(60, "\x00\x00\x20\x00"sv))},
      {"compressed bytes past the end", Resealed(with(64, "\x0B"sv))},
      {"compressed bytes beyond what the page allows", Resealed(with(39, "\x00\x00\x00\x10"sv))},
      {"a broken compressed page", Resealed(with(73, "\xFF"sv))},
      {"an extra byte before the CRC",
       Resealed(whole.substr(0, whole.size() - 4) + "x" + whole.substr(whole.size() - 4))},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(DecodePageCacheEntry(c.bytes, kMostPage)) << c.name;
  }
  // Cut short anywhere, and any one byte flipped.
  for (std::size_t size = 0; size < whole.size(); ++size) {
    EXPECT_FALSE(DecodePageCacheEntry(whole.substr(0, size), kMostPage)) << "cut at " << size;
  }
  for (std::size_t at = 0; at < whole.size(); ++at) {
    std::string bytes = whole;
    bytes[at] = static_cast<char>(bytes[at] ^ 0x10);
    EXPECT_FALSE(DecodePageCacheEntry(bytes, kMostPage)) << "flipped at " << at;
  }
}

TEST(PageCacheEntryTest, AFileLargerThanAnyEntryIsNone) {
  std::string bytes = kSmallEntryBytes;
  bytes.resize(MostEntryBytes(16) + 1, '\0');
  EXPECT_FALSE(DecodePageCacheEntry(bytes, 16));
  // The bound leaves room for the largest page, compressed at its worst.
  EXPECT_GT(MostEntryBytes(kMostPage), 2 * kMostPage);
  EXPECT_LT(MostEntryBytes(kMostPage), 2 * kMostPage + 300 * 1024);
}

TEST(PageCacheEntryTest, FileNames) {
  const std::string name = PageCacheFileName("books.example", "9784000000017");
  EXPECT_EQ(name.size(), 16 + kEntrySuffix.size());
  EXPECT_TRUE(name.ends_with(".pages"));
  EXPECT_EQ(name.find_first_not_of("0123456789abcdef"), 16u);
  EXPECT_EQ(name, PageCacheFileName("books.example", "9784000000017"));
  EXPECT_NE(name, PageCacheFileName("books.example:443", "9784000000017"));
  EXPECT_NE(name, PageCacheFileName("books.example", "9784000000024"));
  // The host and the code do not run into each other.
  EXPECT_NE(PageCacheFileName("a", "bc"), PageCacheFileName("ab", "c"));
}

}  // namespace
}  // namespace orvel
