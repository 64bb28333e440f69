// DecodePageCacheEntry on arbitrary bytes, as a damaged or foreign file in
// the cache folder would hand them over. Nothing crashes or reads past the
// input; nothing decoded exceeds the bound; an entry it reads is written
// again and read the same; and no shorter part of an entry is an entry.
//
// The first byte's low bit asks for the CRC to be made right before the
// rest is read, so that mutations reach the fields and pages behind it;
// the rest is the entry's bytes.
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "plugin/page_cache_entry.h"

namespace {

using orvel::fuzz::Require;

// Small, so that declared lengths reach it.
constexpr std::uint64_t kBound = 64 * 1024;

// The bytes with their last four replaced by the CRC-32 of those before.
std::string Resealed(std::string_view bytes) {
  std::string resealed(bytes.substr(0, bytes.size() - 4));
  const uLong crc = crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(resealed.data()),
                          static_cast<uInt>(resealed.size()));
  for (int shift = 0; shift < 32; shift += 8) resealed.push_back(static_cast<char>(crc >> shift));
  return resealed;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t input_size) {
  if (input_size == 0) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data + 1), input_size - 1);
  const std::string resealed =
      (data[0] & 1) != 0 && input.size() >= 4 ? Resealed(input) : std::string(input);
  const std::string_view bytes = resealed;
  const std::size_t size = bytes.size();
  const std::optional<orvel::PageCacheEntry> entry = orvel::DecodePageCacheEntry(bytes, kBound);
  if (!entry) return 0;
  Require(entry->search.body.size() <= kBound && entry->item.body.size() <= kBound,
          "no page past the bound", bytes);
  Require(bytes.size() <= orvel::MostEntryBytes(kBound), "no entry past its largest size", bytes);
  Require(entry->search.status >= 100 && entry->search.status < 400 && entry->item.status >= 100 &&
              entry->item.status < 400,
          "only the statuses of pages that came", bytes);
  const std::optional<std::string> again = orvel::EncodePageCacheEntry(*entry);
  Require(again.has_value(), "an entry read can be written", bytes);
  Require(orvel::DecodePageCacheEntry(*again, kBound) == entry, "written again, read the same",
          bytes);
  for (std::size_t cut : {std::size_t{0}, size / 2, size - 1}) {
    Require(!orvel::DecodePageCacheEntry(bytes.substr(0, cut), kBound),
            "an entry cut short is none", bytes);
  }
  return 0;
}
