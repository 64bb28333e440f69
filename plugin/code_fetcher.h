// Where the pages of a run's codes come from: the page cache when it has
// them, else the store. With one code in flight (the default) each page is
// downloaded into the scratch file at its code's turn, on the host's thread. With several, worker
// threads fetch the pages of the next codes while the host's thread works on the current one, and
// at each code's turn its pages are written into the scratch file as the download would have left
// them; the host's check is asked about the codes ahead on the host's thread, in list order.
// Everything the host, the user and the files see is what one code at a time gives; only the
// waiting overlaps.
#ifndef ORVEL_PLUGIN_CODE_FETCHER_H_
#define ORVEL_PLUGIN_CODE_FETCHER_H_

#include <atomic>
#include <chrono>
#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/download.h"
#include "platform/mutex.h"
#include "platform/workers.h"
#include "plugin/code_outcome.h"
#include "plugin/pacing_gate.h"
#include "plugin/page_buffer.h"
#include "plugin/page_cache.h"
#include "plugin/plugin_settings.h"
#include "plugin/polite_downloader.h"
#include "text/text.h"

namespace orvel {

class Platform;

class CodeFetcher {
 public:
  // The bytes of pages fetched ahead that are held in memory, over all of
  // them; the rest waits in files of its own in the work folder.
  static constexpr std::uint64_t kPagesInMemory = 8ULL * 1024 * 1024;

  // `entries` is the code list; `cache` the run's page cache, if any;
  // `cancel` is the run's, which ends every download in flight;
  // `host_waiting` is how a wait on the host's thread delivers its window
  // messages and takes a stop.
  CodeFetcher(Platform& platform, const PluginSettings& settings, const Text& work_folder,
              const std::vector<Text>& entries, PageCache* cache, const CancelToken& cancel,
              DownloadWaiting host_waiting);
  ~CodeFetcher();
  CodeFetcher(const CodeFetcher&) = delete;
  CodeFetcher& operator=(const CodeFetcher&) = delete;

  // The host's form of code `index` (0-based), whose code field is `code`:
  // what its search asks the store for. With several in flight the codes
  // after it, up to the number in flight, are checked too, in list order,
  // and their downloads start. The page cache is asked about each code as
  // it is checked.
  Text CheckCode(std::size_t index, const Text& code);

  // Where code `index`'s pages come from, once checked (a run with a page
  // cache says so), and a kept entry's age.
  PagesFrom PagesFromOf(std::size_t index) const;
  std::optional<std::chrono::seconds> CacheAgeOf(std::size_t index);
  // Offline, with no kept pages for the code: nothing will bring them.
  bool NotInPageCache(std::size_t index) const;

  // Code `index`'s search page at `url` into `scratch`.
  DownloadRecord SearchPage(std::size_t index, const std::string& url, PageSink& scratch);
  // The item page at `link`, the link that the host's thread found in the
  // search page, into `scratch`.
  DownloadRecord ItemPage(std::size_t index, const std::string& link, PageSink& scratch);
  // Code `index` gave its line: the pages it downloaded go to the page cache.
  void KeepPages(std::size_t index);
  // Code `index` has ended: what was fetched for it goes.
  void EndCode(std::size_t index);

 private:
  // A code whose pages are fetched ahead of its turn.
  struct Ahead;
  // With a page cache: what it gave a code, and (one code at a time) the
  // copies of the pages downloaded for it.
  struct Kept {
    Text code_sent;
    std::optional<PageCacheEntry> entry;
    std::optional<KeptPage> search;
    std::optional<KeptPage> item;
  };
  // Asks the page cache about code `index`, sent as `code_sent`.
  void LookInCache(std::size_t index, const Text& code_sent);
  DownloadRecord FromCache(const KeptPage& page, PageSink& scratch);
  // On the host's thread, one code at a time; `copy`, when given, receives
  // the page when it came whole.
  DownloadRecord Download(const std::string& url, PageSink& scratch, std::optional<KeptPage>* copy);

  bool InFlight() const { return workers_ != nullptr; }
  // Fetches the pages of `ahead` on a worker thread.
  void Fetch(Ahead& ahead, std::size_t index);
  // Waits on the host's thread until `ahead`'s pages are in, delivering
  // window messages meanwhile.
  void WaitFor(const Ahead& ahead);
  std::unique_ptr<PoliteDownloader> OpenDownloader(DownloadWaiting waiting);
  std::unique_ptr<PoliteDownloader> TakeDownloader();
  void GiveBack(std::unique_ptr<PoliteDownloader> downloader);

  Platform& platform_;
  const PluginSettings& settings_;
  const Text work_folder_;
  const std::vector<Text>& entries_;
  const CancelToken& cancel_;
  const DownloadWaiting host_waiting_;
  const int in_flight_;
  PacingGate gate_;
  PageMemory memory_;
  PageCache* const cache_;            // none unless configured
  std::map<std::size_t, Kept> kept_;  // with a cache, by code
  // One code at a time: the host's own downloader.
  std::unique_ptr<PoliteDownloader> downloader_;
  // Several: one downloader a worker, and the codes fetched ahead.
  Mutex downloaders_mutex_;
  std::vector<std::unique_ptr<PoliteDownloader>> free_downloaders_;
  std::vector<std::unique_ptr<Ahead>> ahead_;
  std::size_t checked_ = 0;  // codes 0 to this one have been checked
  // Last, so that its threads end before what their tasks use goes.
  std::unique_ptr<Workers> workers_;
};

}  // namespace orvel

#endif  // ORVEL_PLUGIN_CODE_FETCHER_H_
