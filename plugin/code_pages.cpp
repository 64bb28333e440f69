/*
 * Opens the work folder's page cache as the CodePageSource that explains codes without the store.
 * OpenCodePageSource builds the cache from the settings and wraps it in KeptCodePages.
 * KeptCodePages copies the two URLs and bodies of each cache entry into CodePages.
 */
#include "plugin/code_pages.h"

#include <utility>

#include "platform/platform.h"
#include "plugin/page_cache.h"
#include "plugin/plugin_settings.h"

namespace orvel {

namespace {

// The page cache of the work folder, whatever the age of its entries.
class KeptCodePages : public CodePageSource {
 public:
  explicit KeptCodePages(std::unique_ptr<PageCache> cache) : cache_(std::move(cache)) {}

  std::optional<CodePages> PagesOf(std::string_view code) override {
    std::optional<PageCacheEntry> entry = cache_->PagesOf(code);
    if (!entry) return std::nullopt;
    // The entry is a local value, so its strings are moved out rather than copied.
    return CodePages{.search_url = std::move(entry->search.url),
                     .search_page = std::move(entry->search.body),
                     .item_url = std::move(entry->item.url),
                     .item_page = std::move(entry->item.body)};
  }

 private:
  std::unique_ptr<PageCache> cache_;
};

}  // namespace

std::unique_ptr<CodePageSource> OpenCodePageSource(Platform& platform,
                                                   const PluginSettings& settings,
                                                   const Text& work_folder) {
  // An empty cache folder in the settings means that no cache is configured.
  if (settings.cache.folder.empty()) return nullptr;
  std::unique_ptr<PageCache> cache =
      PageCache::ForRun(platform, settings.cache, work_folder, settings.store_host,
                        settings.download.max_body_bytes);
  // A cache whose folder does not exist has nothing to read, so it counts as no source.
  if (cache == nullptr || !platform.FolderExists(cache->folder())) return nullptr;
  return std::make_unique<KeptCodePages>(std::move(cache));
}

}  // namespace orvel
