/*
 * Finds, writes and trims the cache's entry files through the platform. The folder is listed once,
 * on the first call that needs it, into listed_. Read checks that map before it touches a file,
 * and Keep and Trim update it as they write and remove. Find adds the refresh and age rules to
 * Read, and Read also checks that a decoded entry belongs to this key. CopyingPageSink and
 * WriteKeptPage link downloads to the cache: the first copies a page while it downloads, the
 * second replays a kept page into a sink.
 */
#include "plugin/page_cache.h"

#include <algorithm>
#include <new>
#include <tuple>
#include <utility>
#include <vector>

#include "main/result_page.h"
#include "platform/platform.h"
#include "plugin/plugin_settings.h"

namespace orvel {

namespace {

// The folder without a separator at its end; a 0x5C that is the second byte
// of a Shift-JIS character ("表") is no separator.
std::string WithoutFinalSeparator(std::string folder) {
  std::size_t last_character = std::string::npos;
  // Each Shift-JIS pair is stepped over whole, so last_character ends on the pair's lead byte. For
  // a folder ending in 表 it is size - 2, and the final 0x5C is not taken for a separator.
  for (std::size_t i = 0; i < folder.size(); ++i) {
    last_character = i;
    if (IsLeadByte(static_cast<unsigned char>(folder[i])) && i + 1 < folder.size()) ++i;
  }
  const bool separator = last_character != std::string::npos &&
                         last_character == folder.size() - 1 &&
                         (folder.back() == '/' || folder.back() == '\\');
  if (separator && folder.size() > 1) folder.pop_back();
  return folder;
}

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

// A file that this cache writes: an entry, or one that never took its name.
bool IsCacheFileName(std::string_view name) {
  // Only 16 lowercase hex digits followed by the entry or unfinished suffix match, as
  // PageCacheFileName writes them; Trim neither counts nor removes any other file.
  const std::size_t hash_digits = 16;
  if (name.size() <= hash_digits ||
      !std::all_of(name.begin(), name.begin() + hash_digits, IsHexDigit)) {
    return false;
  }
  const std::string_view suffix = name.substr(hash_digits);
  return suffix == kEntrySuffix || suffix == kUnfinishedSuffix;
}

}  // namespace

std::unique_ptr<PageCache> PageCache::ForRun(Platform& platform, const PageCacheSettings& settings,
                                             const Text& work_folder, const std::string& store_host,
                                             std::uint64_t most_page_bytes) {
  // Offline without a folder still gives a cache: its empty folder makes every Read give nothing
  // and every Keep return false.
  if (settings.folder.empty() && !settings.offline) return nullptr;
  std::string folder =
      settings.folder.empty() ? std::string() : PathInWorkFolder(settings.folder, work_folder);
  return std::make_unique<PageCache>(platform, settings, WithoutFinalSeparator(std::move(folder)),
                                     store_host, most_page_bytes);
}

PageCache::PageCache(Platform& platform, const PageCacheSettings& settings, std::string folder,
                     std::string store_host, std::uint64_t most_page_bytes)
    : platform_(platform),
      settings_(settings),
      folder_(std::move(folder)),
      store_host_(std::move(store_host)),
      most_page_bytes_(most_page_bytes) {}

std::optional<PageCacheEntry> PageCache::Find(std::string_view code) {
  if (settings_.refresh && !settings_.offline) return std::nullopt;
  std::optional<PageCacheEntry> entry = PagesOf(code);
  if (!entry || settings_.offline) return entry;
  const std::chrono::seconds age = AgeOf(*entry);
  // An entry from the future says that a clock was wrong: it is not trusted
  // to be young.
  if (age < std::chrono::seconds(0) || age >= std::chrono::days(settings_.max_age_days)) {
    // An entry exactly max_age_days old, for example 30 days to the second, already counts as too
    // old.
    return std::nullopt;
  }
  return entry;
}

std::optional<PageCacheEntry> PageCache::PagesOf(std::string_view code) {
  try {
    // Read can throw, for instance when a string cannot get memory; any throw counts as no entry.
    return Read(code);
  } catch (...) {
    // Whatever the entry holds, it only costs its download.
    return std::nullopt;
  }
}

std::chrono::seconds PageCache::AgeOf(const PageCacheEntry& entry) {
  return std::chrono::floor<std::chrono::seconds>(platform_.WallClock()) - entry.kept_at;
}

std::optional<PageCacheEntry> PageCache::Read(std::string_view code) {
  if (folder_.empty()) return std::nullopt;
  ListOnce();
  const std::string name = PageCacheFileName(store_host_, code);
  // The listing answers first, so a code with no file costs no read. A file larger than any entry
  // could be is turned down by its listed size alone.
  auto listed = listed_.find(name);
  // Too large to be an entry: never read, whatever it holds.
  if (listed == listed_.end() || listed->second.is_folder ||
      listed->second.size > MostEntryBytes(most_page_bytes_)) {
    return std::nullopt;
  }
  std::string bytes;
  if (!platform_.ReadWholeFile(PathOf(name), &bytes)) return std::nullopt;
  std::optional<PageCacheEntry> entry = DecodePageCacheEntry(bytes, most_page_bytes_);
  // Names are hashes that two keys can share, so the decoded host and code must both match this
  // key's.
  if (!entry || entry->store_host != store_host_ || entry->code != code) return std::nullopt;
  // Kept only when the search page led to the item page: anything else is
  // not an entry this cache wrote.
  if (FirstItemLink(entry->search.body) != entry->item.url) return std::nullopt;
  return entry;
}

bool PageCache::Keep(std::string_view code, const KeptPage& search, const KeptPage& item) noexcept {
  if (folder_.empty() || settings_.offline) return false;
  try {
    ListOnce();
    PageCacheEntry entry{store_host_, std::string(code),
                         std::chrono::floor<std::chrono::seconds>(platform_.WallClock()), search,
                         item};
    std::optional<std::string> bytes = EncodePageCacheEntry(entry);
    if (!bytes || bytes->size() > MostEntryBytes(most_page_bytes_)) return false;
    // A failed CreateFolders is tried again on the next Keep.
    if (!folder_made_) folder_made_ = platform_.CreateFolders(folder_);
    const std::string name = PageCacheFileName(store_host_, code);
    // The unfinished file keeps the entry's 16-digit hash and swaps kEntrySuffix for
    // kUnfinishedSuffix.
    const std::string unfinished =
        PathOf(name.substr(0, name.size() - kEntrySuffix.size()) + std::string(kUnfinishedSuffix));
    if (!platform_.WriteWholeFile(unfinished, *bytes) ||
        !platform_.ReplaceFile(unfinished, PathOf(name))) {
      platform_.RemoveFile(unfinished);
      return false;
    }
    // Recording the write keeps Trim's total right without a second listing. ++writes_ starts at
    // 1, so this run's writes sort after every listed file, whose written is 0.
    listed_[name] = Listed{bytes->size(), platform_.WallClock(), false, ++writes_};
    return true;
  } catch (...) {
    return false;
  }
}

void PageCache::Trim() noexcept {
  if (folder_.empty()) return;
  try {
    ListOnce();
    const std::uint64_t most_bytes = settings_.max_megabytes * 1024 * 1024;
    std::uint64_t total = 0;
    std::vector<std::pair<std::string, Listed>> files;
    for (const auto& [name, listed] : listed_) {
      if (listed.is_folder || !IsCacheFileName(name)) continue;
      total += listed.size;
      files.emplace_back(name, listed);
    }
    if (total <= most_bytes) return;
    // Oldest first; this run's writes after everything listed, in their
    // order, whatever the clock's resolution.
    std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) {
      return std::tie(a.second.written, a.second.modified, a.first) <
             std::tie(b.second.written, b.second.modified, b.first);
    });
    for (const auto& [name, listed] : files) {
      if (total <= most_bytes) break;
      const std::string path = PathOf(name);
      // A file counts as gone when it was removed or is no longer there. A file that stays is
      // still counted, and the next oldest is tried.
      if (platform_.RemoveFile(path) || !platform_.FileExists(path)) {
        total -= listed.size;
        listed_.erase(name);
      }
    }
  } catch (...) {
    // A cache that stays too large costs disk, not the run.
  }
}

void PageCache::ListOnce() {
  if (listing_read_) return;
  // The flag is set before listing, so the folder is listed at most once, even when the listing
  // throws.
  listing_read_ = true;
  for (Platform::FolderEntry& entry : platform_.ListFolder(folder_)) {
    listed_[entry.name] = Listed{entry.size, entry.modified, entry.is_folder, 0};
  }
}

std::string PageCache::PathOf(std::string_view name) const {
  return folder_ + platform_.PathSeparator() + std::string(name);
}

DownloadResult WriteKeptPage(const KeptPage& page, PageSink& sink) {
  DownloadResult result;
  result.status = page.status;
  // The status is set whether or not the sink fails.
  if (sink.Begin() && sink.Write(page.body) && sink.Finish()) {
    result.failure = DownloadFailure::kNone;
    result.bytes = page.body.size();
  } else {
    sink.Discard();
    result.failure = DownloadFailure::kOther;
  }
  return result;
}

bool CopyingPageSink::Begin() {
  // A retried download starts a fresh copy.
  copy_.clear();
  copied_ = true;
  return target_.Begin();
}

bool CopyingPageSink::Write(std::string_view bytes) {
  // The copy follows only bytes the target took.
  if (!target_.Write(bytes)) return false;
  if (copied_) {
    try {
      copy_.append(bytes);
    } catch (const std::bad_alloc&) {
      // Freeing the partial copy gives its memory back at once; the download goes on, and copied()
      // stays false until the next Begin.
      copy_.clear();
      copy_.shrink_to_fit();
      copied_ = false;
    }
  }
  return true;
}

void CopyingPageSink::Discard() {
  copy_.clear();
  // A discarded download leaves no copy.
  copied_ = false;
  target_.Discard();
}

}  // namespace orvel
