/*
 * Turns a PageCacheEntry into the bytes of its file and back. A file holds the mark, the keep time
 * as 8 bytes, the host and code as length-prefixed texts, then the search page and the item page,
 * and last a CRC-32 of everything before it. Each page is its URL, status, body length and
 * zlib-compressed body, and every number is little-endian. Decoding checks the size, the mark and
 * the CRC before it inflates anything, and it bounds every length it reads before using it.
 * MostEntryBytes gives the largest file this layout allows.
 */
#include "plugin/page_cache_entry.h"

#include <zlib.h>

#include <algorithm>
#include <limits>

namespace orvel {

namespace {

constexpr std::string_view kMagic("ORVELPC\x01", 8);
constexpr int kLowestStatus = 100;
constexpr int kHighestStatus = 399;  // a status of 400 or more is a failed download
constexpr std::uint64_t kMostU32 = std::numeric_limits<std::uint32_t>::max();

// zlib's compressBound, in 64 bits: a page of 4 GB does not fit its uLong
// on Windows.
std::uint64_t MostCompressedBytes(std::uint64_t page_bytes) {
  // compressBound's formula, worked in 64 bits: a 4096-byte page gives 4096 + 1 + 0 + 0 + 13 =
  // 4110.
  return page_bytes + (page_bytes >> 12) + (page_bytes >> 14) + (page_bytes >> 25) + 13;
}

void PutU32(std::string& out, std::uint32_t value) {
  // Lowest byte first: 0x01020304 goes out as 04 03 02 01.
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>(value >> shift));
}

void PutU64(std::string& out, std::uint64_t value) {
  for (int shift = 0; shift < 64; shift += 8) out.push_back(static_cast<char>(value >> shift));
}

void PutText(std::string& out, std::string_view text) {
  PutU32(out, static_cast<std::uint32_t>(text.size()));
  out.append(text);
}

std::uint32_t Crc32(std::string_view bytes) {
  uLong crc = crc32(0L, Z_NULL, 0);
  // zlib takes at most a uInt at a time.
  while (!bytes.empty()) {
    // Pieces of 1 GiB fit any uInt, and carrying crc on from piece to piece gives the CRC of the
    // whole.
    const uInt piece = static_cast<uInt>(std::min<std::size_t>(bytes.size(), 1u << 30));
    crc = crc32(crc, reinterpret_cast<const Bytef*>(bytes.data()), piece);
    bytes.remove_prefix(piece);
  }
  return static_cast<std::uint32_t>(crc);
}

bool Compress(std::string_view page, std::string* compressed) {
  // The buffer is sized to the bound so compress2 has room. length goes in as that room and comes
  // back as the bytes used.
  compressed->resize(static_cast<std::size_t>(MostCompressedBytes(page.size())));
  uLongf length = static_cast<uLongf>(compressed->size());
  const int code = compress2(reinterpret_cast<Bytef*>(compressed->data()), &length,
                             reinterpret_cast<const Bytef*>(page.data()),
                             static_cast<uLong>(page.size()), Z_DEFAULT_COMPRESSION);
  if (code != Z_OK) return false;
  compressed->resize(length);
  return true;
}

// The page that `compressed` holds, which must be exactly `page_bytes` long
// and end exactly where `compressed` ends.
std::optional<std::string> Inflate(std::string_view compressed, std::uint32_t page_bytes) {
  z_stream stream{};
  if (inflateInit(&stream) != Z_OK) return std::nullopt;
  std::string page(page_bytes, '\0');
  char spare = 0;  // zlib wants somewhere to write, even for an empty page
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
  stream.avail_in = static_cast<uInt>(compressed.size());
  stream.next_out = reinterpret_cast<Bytef*>(page_bytes > 0 ? page.data() : &spare);
  stream.avail_out = page_bytes;
  const int code = inflate(&stream, Z_FINISH);
  // All input must be used and the output filled exactly. A stream that ends early, runs long or
  // leaves bytes after its end gives nullopt.
  const bool whole = code == Z_STREAM_END && stream.avail_in == 0 && stream.avail_out == 0;
  inflateEnd(&stream);
  if (!whole) return std::nullopt;
  return page;
}

// Reads the fields in order; any read past the end, or beyond its bound,
// fails this and every later read.
class EntryReader {
 public:
  explicit EntryReader(std::string_view bytes) : rest_(bytes) {}

  bool ok() const { return ok_; }
  bool AtEnd() const { return ok_ && rest_.empty(); }

  std::string_view Bytes(std::uint64_t count) {
    // A failed reader stays failed, so every later read gives an empty view and one ok() test
    // after a run of reads covers them all.
    if (!ok_ || count > rest_.size()) {
      ok_ = false;
      return {};
    }
    std::string_view taken = rest_.substr(0, static_cast<std::size_t>(count));
    rest_.remove_prefix(static_cast<std::size_t>(count));
    return taken;
  }
  std::uint64_t Number(int bytes) {
    std::string_view taken = Bytes(static_cast<std::uint64_t>(bytes));
    std::uint64_t value = 0;
    // The last byte read is shifted in first, so bytes 04 03 02 01 give 0x01020304. A failed read
    // gives 0.
    for (std::size_t i = taken.size(); i-- > 0;) {
      value = (value << 8) | static_cast<unsigned char>(taken[i]);
    }
    return value;
  }
  std::string_view Text() {
    const std::uint64_t length = Number(4);
    // An over-long length fails the reader before Bytes, so no text longer than
    // kMostEntryTextBytes is taken.
    if (length > kMostEntryTextBytes) ok_ = false;
    return Bytes(length);
  }

 private:
  std::string_view rest_;
  bool ok_ = true;
};

bool EncodePage(const KeptPage& page, std::string& out) {
  // The body's length is stored in 4 bytes, so a longer body cannot be kept.
  if (page.url.size() > kMostEntryTextBytes || page.body.size() > kMostU32) return false;
  // The status must be from 100 to 399, the same range DecodePage accepts.
  if (page.status < kLowestStatus || page.status > kHighestStatus) return false;
  std::string compressed;
  if (!Compress(page.body, &compressed)) return false;
  PutText(out, page.url);
  PutU32(out, static_cast<std::uint32_t>(page.status));
  PutU32(out, static_cast<std::uint32_t>(page.body.size()));
  PutText(out, compressed);  // its length is bound by the page's, not by kMostEntryTextBytes
  return true;
}

std::optional<KeptPage> DecodePage(EntryReader& reader, std::uint64_t most_page_bytes) {
  KeptPage page;
  page.url = std::string(reader.Text());
  const std::uint64_t status = reader.Number(4);
  const std::uint64_t page_bytes = reader.Number(4);
  const std::uint64_t compressed_bytes = reader.Number(4);
  // page_bytes is checked against the caller's bound, and compressed_bytes against the compressed
  // bound of that length, before either is used. A damaged length therefore cannot make Inflate
  // allocate more than most_page_bytes.
  if (!reader.ok() || status < static_cast<std::uint64_t>(kLowestStatus) ||
      status > static_cast<std::uint64_t>(kHighestStatus) || page_bytes > most_page_bytes ||
      compressed_bytes > MostCompressedBytes(page_bytes)) {
    return std::nullopt;
  }
  page.status = static_cast<int>(status);
  std::string_view compressed = reader.Bytes(compressed_bytes);
  if (!reader.ok()) return std::nullopt;
  std::optional<std::string> body = Inflate(compressed, static_cast<std::uint32_t>(page_bytes));
  if (!body) return std::nullopt;
  page.body = std::move(*body);
  return page;
}

}  // namespace

std::optional<std::string> EncodePageCacheEntry(const PageCacheEntry& entry) {
  if (entry.store_host.size() > kMostEntryTextBytes || entry.code.size() > kMostEntryTextBytes) {
    return std::nullopt;
  }
  std::string out(kMagic);
  PutU64(out, static_cast<std::uint64_t>(entry.kept_at.time_since_epoch().count()));
  PutText(out, entry.store_host);
  PutText(out, entry.code);
  if (!EncodePage(entry.search, out) || !EncodePage(entry.item, out)) return std::nullopt;
  PutU32(out, Crc32(out));
  return out;
}

std::optional<PageCacheEntry> DecodePageCacheEntry(std::string_view bytes,
                                                   std::uint64_t most_page_bytes) {
  // A page's length is stored in 4 bytes, so no bound above that range matters.
  most_page_bytes = std::min(most_page_bytes, kMostU32);
  // The cheap checks first: the size, the mark and the CRC, before any page
  // is inflated.
  if (bytes.size() < kMagic.size() + 4 || bytes.size() > MostEntryBytes(most_page_bytes) ||
      !bytes.starts_with(kMagic)) {
    return std::nullopt;
  }
  // The last 4 bytes are the CRC, which covers the mark and everything up to them.
  const std::string_view covered = bytes.substr(0, bytes.size() - 4);
  EntryReader crc_reader(bytes.substr(covered.size()));
  if (crc_reader.Number(4) != Crc32(covered)) return std::nullopt;

  EntryReader reader(covered.substr(kMagic.size()));
  PageCacheEntry entry;
  // The keep time is whole seconds since the clock's epoch.
  entry.kept_at =
      std::chrono::sys_seconds(std::chrono::seconds(static_cast<std::int64_t>(reader.Number(8))));
  entry.store_host = std::string(reader.Text());
  entry.code = std::string(reader.Text());
  if (!reader.ok()) return std::nullopt;
  std::optional<KeptPage> search = DecodePage(reader, most_page_bytes);
  if (!search) return std::nullopt;
  std::optional<KeptPage> item = DecodePage(reader, most_page_bytes);
  // Any byte left after the item page fails the entry.
  if (!item || !reader.AtEnd()) return std::nullopt;
  entry.search = std::move(*search);
  entry.item = std::move(*item);
  return entry;
}

std::uint64_t MostEntryBytes(std::uint64_t most_page_bytes) {
  most_page_bytes = std::min(most_page_bytes, kMostU32);
  const std::uint64_t texts = 4 * (4 + kMostEntryTextBytes);  // host, code, two URLs
  const std::uint64_t page = 4 + 4 + 4 + MostCompressedBytes(most_page_bytes);
  // Each text is a 4-byte length plus at most kMostEntryTextBytes. Each page adds three 4-byte
  // numbers to its compressed bound. The sum adds the mark, 8 bytes of time and 4 of CRC, which is
  // the layout EncodePageCacheEntry writes.
  return kMagic.size() + 8 + texts + 2 * page + 4;
}

std::string PageCacheFileName(std::string_view store_host, std::string_view code) {
  // FNV-1a: a name, not a secret; two keys that share one only take turns.
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  auto add = [&](std::string_view bytes) {
    for (char byte : bytes) {
      hash ^= static_cast<unsigned char>(byte);
      hash *= 0x100000001b3ULL;
    }
  };
  add(store_host);
  // The zero byte keeps host "ab" with code "c" apart from host "a" with code "bc".
  add(std::string_view("\0", 1));  // no host holds a zero byte
  add(code);
  static constexpr char kHexDigits[] = "0123456789abcdef";
  std::string name(16, '0');
  // The lowest nibble goes last, with leading zeros kept, so the name is always 16 lowercase hex
  // digits.
  for (int i = 15; i >= 0; --i, hash >>= 4) name[i] = kHexDigits[hash & 0xF];
  return name + std::string(kEntrySuffix);
}

}  // namespace orvel
