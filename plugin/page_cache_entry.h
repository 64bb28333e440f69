// One entry of the page cache as bytes: the two pages of one look-up (the
// search page and the item page it led to), their URLs and statuses, when
// they came, and the key they belong to. Pure functions; the cache
// (plugin/page_cache.h) owns the files.
//
// The layout, every number little-endian:
//
//   offset  bytes  what
//   0       8      "ORVELPC" and 0x01 (the format's version)
//   8       8      when the pages came: seconds since 1970-01-01 UTC, signed
//   16      4      H, the store host's length; then H bytes of it
//           4      C, the code's length (the code as sent); then C bytes
//           ...    the search page, then the item page, each:
//                    4  U, the URL's length; then U bytes of it
//                    4  the HTTP status (100 to 399)
//                    4  P, the page's length
//                    4  Z, the compressed page's length; then Z bytes: the
//                       page compressed by zlib (RFC 1950)
//   end-4   4      CRC-32 (zlib's) of every byte before it
//
// Nothing follows the CRC. Every text is at most kMostEntryTextBytes long.
#ifndef ORVEL_PLUGIN_PAGE_CACHE_ENTRY_H_
#define ORVEL_PLUGIN_PAGE_CACHE_ENTRY_H_

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orvel {

// A page as its download left it.
struct KeptPage {
  std::string url;
  int status = 0;
  std::string body;  // the page's bytes, decoded as the store sent them

  bool operator==(const KeptPage&) const = default;
};

struct PageCacheEntry {
  std::string store_host;  // as configured, port included
  std::string code;        // as sent to the store, after the host's check
  std::chrono::sys_seconds kept_at{};
  KeptPage search;
  KeptPage item;

  bool operator==(const PageCacheEntry&) const = default;
};

// The longest host, code or URL an entry holds.
inline constexpr std::size_t kMostEntryTextBytes = 64 * 1024;

// The entry's bytes; nothing when a text is longer than
// kMostEntryTextBytes, a page longer than 4 GB or the status out of range.
std::optional<std::string> EncodePageCacheEntry(const PageCacheEntry& entry);

// The entry that `bytes` hold, or nothing when they are not one whole,
// undamaged entry whose pages are each at most `most_page_bytes` long.
// Never reads or allocates beyond what the bounds allow.
std::optional<PageCacheEntry> DecodePageCacheEntry(std::string_view bytes,
                                                   std::uint64_t most_page_bytes);

// The largest file an entry of such pages can make: a longer file is no
// entry, and is never read.
std::uint64_t MostEntryBytes(std::uint64_t most_page_bytes);

// The name of the entry file of a key: a 64-bit hash of host and code, in
// 16 lowercase hexadecimal digits, and kEntrySuffix. The file holds the key,
// which is checked on reading.
std::string PageCacheFileName(std::string_view store_host, std::string_view code);
inline constexpr std::string_view kEntrySuffix = ".pages";
// What an entry is written to before it takes its name.
inline constexpr std::string_view kUnfinishedSuffix = ".pages.tmp";

}  // namespace orvel

#endif  // ORVEL_PLUGIN_PAGE_CACHE_ENTRY_H_
