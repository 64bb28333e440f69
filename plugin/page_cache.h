// The page cache: the two pages of each look-up whose item page parsed, kept
// in a folder as one file a key (store host and code as sent; the format is
// plugin/page_cache_entry.h), so that a later run can take them instead of
// asking the store, or run with no request at all (offline). Off unless a
// folder is configured. Every file is reached through the platform. Used by
// one thread at a time.
#ifndef ORVEL_PLUGIN_PAGE_CACHE_H_
#define ORVEL_PLUGIN_PAGE_CACHE_H_

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/download.h"
#include "plugin/page_cache_entry.h"
#include "text/text.h"

namespace orvel {

class Platform;

struct PageCacheSettings {
  // Empty: no cache. A relative path counts from the work folder.
  std::string folder;
  // Online, an entry this old or older is downloaded again.
  int max_age_days = 30;
  // Beyond this the oldest entries go, once a run.
  std::uint64_t max_megabytes = 500;
  // No request at all: the cache serves whatever its age, and a code
  // without an entry gives no line. Also without a folder.
  bool offline = false;
  // Every code downloaded again and its entry rewritten (korvane.exe
  // --refresh). Offline wins over it.
  bool refresh = false;
};

class PageCache {
 public:
  // The cache of a run as `settings` give it; nullptr when they leave it off
  // (no folder and not offline).
  static std::unique_ptr<PageCache> ForRun(Platform& platform, const PageCacheSettings& settings,
                                           const Text& work_folder, const std::string& store_host,
                                           std::uint64_t most_page_bytes);

  // `folder` is a path as it stands (empty: nothing is kept). Nothing is
  // read or written before the first call.
  PageCache(Platform& platform, const PageCacheSettings& settings, std::string folder,
            std::string store_host, std::uint64_t most_page_bytes);

  bool offline() const { return settings_.offline; }
  const std::string& folder() const { return folder_; }

  // The pages a run takes instead of downloading `code` (as sent): none
  // with refresh; offline, any entry; online, an entry younger than
  // MaxAgeDays. An entry that is missing, damaged, too large, a folder, or
  // another key's is none.
  std::optional<PageCacheEntry> Find(std::string_view code);

  // The two pages of `code` from the cache, whatever their age: the search
  // page and the item page it led to, with their URLs, statuses and the
  // time they came. For a look-up that explains one code.
  std::optional<PageCacheEntry> PagesOf(std::string_view code);

  // How old the entry's pages are now.
  std::chrono::seconds AgeOf(const PageCacheEntry& entry);

  // Keeps the pages of `code`: both came whole and the item page parsed.
  // Written to a file of its own first, which then takes the entry's name,
  // so that an entry is either whole or the one before. False when nothing
  // was written; the run goes on alike.
  bool Keep(std::string_view code, const KeptPage& search, const KeptPage& item) noexcept;

  // Once a run, at its end: while the entries take more than MaxMB, the
  // oldest go. Other files of the folder are left alone and not counted.
  void Trim() noexcept;

 private:
  struct Listed {
    std::uint64_t size = 0;
    std::chrono::system_clock::time_point modified;
    bool is_folder = false;
    std::uint64_t written = 0;  // 0 when listed; else the order of this run's writes
  };

  void ListOnce();
  std::string PathOf(std::string_view name) const;
  std::optional<PageCacheEntry> Read(std::string_view code);

  Platform& platform_;
  const PageCacheSettings settings_;
  const std::string folder_;
  const std::string store_host_;
  const std::uint64_t most_page_bytes_;
  // The folder's entries as listed at the first call, with this run's writes.
  std::map<std::string, Listed> listed_;
  bool listing_read_ = false;
  bool folder_made_ = false;
  std::uint64_t writes_ = 0;
};

// Writes a kept page to `sink` as a download would have: begun, written,
// finished, or discarded when the sink fails. What the download would have
// said: the page's status and bytes, or kOther when the sink failed.
DownloadResult WriteKeptPage(const KeptPage& page, PageSink& sink);

// A download's sink that also keeps a copy of the page in memory, for the
// entry written once the item page parsed. A copy that cannot be held
// changes nothing of the download: copied() is then false.
class CopyingPageSink : public PageSink {
 public:
  CopyingPageSink(PageSink& target, std::string& copy) : target_(target), copy_(copy) {}

  bool Begin() override;
  bool Write(std::string_view bytes) override;
  bool Finish() override { return target_.Finish(); }
  void Discard() override;

  bool copied() const { return copied_; }

 private:
  PageSink& target_;
  std::string& copy_;
  bool copied_ = true;
};

}  // namespace orvel

#endif  // ORVEL_PLUGIN_PAGE_CACHE_H_
