#include "plugin/code_fetcher.h"

#include <algorithm>
#include <utility>

#include "common/host_services.h"
#include "main/result_page.h"
#include "platform/platform.h"
#include "plugin/batch_run.h"
#include "plugin/code_record.h"

namespace orvel {

namespace {

// How long a wait on the host's thread goes without delivering its window
// messages.
constexpr std::chrono::milliseconds kMessageDelivery{50};

bool IsFollowableLink(std::string_view link) {
  return link.starts_with("http://") || link.starts_with("https://");
}

DownloadRecord StoppedDownload(const std::string& url) {
  DownloadRecord record{.url = url};
  record.result.failure = DownloadFailure::kStopped;
  return record;
}

}  // namespace

struct CodeFetcher::Ahead {
  Ahead(Platform& platform, PageMemory& memory, const Text& work_folder, std::size_t index)
      : search_page(platform, memory,
                    work_folder + "orvel-ahead-" + std::to_string(index + 1) + "-search.tmp"),
        item_page(platform, memory,
                  work_folder + "orvel-ahead-" + std::to_string(index + 1) + "-item.tmp") {}

  Text code_sent;
  // Written by the worker before `done`, read by the host's thread after.
  PageBuffer search_page;
  PageBuffer item_page;
  DownloadRecord search;
  Text link;  // the first result's, as the worker found it
  std::optional<DownloadRecord> item;
  std::atomic<bool> done{false};
};

CodeFetcher::CodeFetcher(Platform& platform, const PluginSettings& settings,
                         const Text& work_folder, const std::vector<Text>& entries,
                         PageCache* cache, const CancelToken& cancel, DownloadWaiting host_waiting)
    : platform_(platform),
      settings_(settings),
      work_folder_(work_folder),
      entries_(entries),
      cancel_(cancel),
      host_waiting_(std::move(host_waiting)),
      in_flight_(std::clamp(settings.parallel, 1, kMostParallel)),
      gate_(platform, settings.policy.min_interval, in_flight_),
      memory_(kPagesInMemory),
      cache_(cache) {
  if (in_flight_ == 1) {
    downloader_ = OpenDownloader(host_waiting_);
    return;
  }
  // Workers read the run's cancel token, never the host's messages.
  for (int i = 0; i < in_flight_; ++i) {
    free_downloaders_.push_back(OpenDownloader(DownloadWaiting{.token = &cancel_}));
  }
  ahead_.resize(entries.size());
  workers_ = platform.StartWorkers(in_flight_);
}

CodeFetcher::~CodeFetcher() = default;

std::unique_ptr<PoliteDownloader> CodeFetcher::OpenDownloader(DownloadWaiting waiting) {
  DownloadSettings download = settings_.download;
  download.one_connection = in_flight_ > 1;
  return std::make_unique<PoliteDownloader>(platform_.OpenDownloader(download, waiting), platform_,
                                            settings_.policy.retries, settings_.download.timeout,
                                            gate_, waiting);
}

Text CodeFetcher::CheckCode(std::size_t index, const Text& code) {
  if (!InFlight()) {
    const Text code_sent = ISBNChkFunc(code);
    if (!code_sent.empty()) LookInCache(index, code_sent);
    return code_sent;
  }
  const std::size_t end = std::min(entries_.size(), index + static_cast<std::size_t>(in_flight_));
  for (; checked_ < end; ++checked_) {
    const std::size_t next = checked_;
    const Text code_sent = ISBNChkFunc(next == index ? code : CodeToCheck(entries_[next]));
    if (code_sent.empty()) continue;
    LookInCache(next, code_sent);
    ahead_[next] = std::make_unique<Ahead>(platform_, memory_, work_folder_, next);
    ahead_[next]->code_sent = code_sent;
    // Kept pages, or none offline: nothing to fetch.
    if (PagesFromOf(next) == PagesFrom::kCache || NotInPageCache(next)) {
      ahead_[next]->done.store(true, std::memory_order_release);
      continue;
    }
    Ahead* ahead = ahead_[next].get();
    workers_->Post([this, ahead, next] { Fetch(*ahead, next); });
  }
  return ahead_[index] != nullptr ? ahead_[index]->code_sent : Text();
}

// On a worker thread: what the host's thread would do with the pages, up to
// the item page, without the record, the messages or the scratch file.
void CodeFetcher::Fetch(Ahead& ahead, std::size_t /*index*/) {
  std::unique_ptr<PoliteDownloader> downloader = TakeDownloader();
  const auto timed = [&](const std::string& url, PageBuffer& page) {
    const std::chrono::milliseconds started = platform_.SteadyNow();
    DownloadRecord record{.url = url, .result = downloader->Download(url, page)};
    record.duration = platform_.SteadyNow() - started;
    return record;
  };
  ahead.search = timed(SearchUrl(settings_.store_host, ahead.code_sent), ahead.search_page);
  std::string page;
  if (ahead.search.result.ok() && ahead.search_page.Read(&page)) {
    ahead.link = FindResultLink(page).link;
    if (IsFollowableLink(ahead.link)) ahead.item = timed(ahead.link, ahead.item_page);
  }
  GiveBack(std::move(downloader));
  ahead.done.store(true, std::memory_order_release);
}

std::unique_ptr<PoliteDownloader> CodeFetcher::TakeDownloader() {
  MutexLock lock(downloaders_mutex_);
  std::unique_ptr<PoliteDownloader> downloader = std::move(free_downloaders_.back());
  free_downloaders_.pop_back();
  return downloader;
}

void CodeFetcher::GiveBack(std::unique_ptr<PoliteDownloader> downloader) {
  MutexLock lock(downloaders_mutex_);
  free_downloaders_.push_back(std::move(downloader));
}

void CodeFetcher::LookInCache(std::size_t index, const Text& code_sent) {
  if (cache_ == nullptr) return;
  kept_[index] = Kept{.code_sent = code_sent, .entry = cache_->Find(code_sent)};
}

PagesFrom CodeFetcher::PagesFromOf(std::size_t index) const {
  if (cache_ == nullptr) return PagesFrom::kUnsaid;
  const auto kept = kept_.find(index);
  if (kept != kept_.end() && kept->second.entry) return PagesFrom::kCache;
  return cache_->offline() ? PagesFrom::kUnsaid : PagesFrom::kStore;
}

std::optional<std::chrono::seconds> CodeFetcher::CacheAgeOf(std::size_t index) {
  const auto kept = kept_.find(index);
  if (cache_ == nullptr || kept == kept_.end() || !kept->second.entry) return std::nullopt;
  return cache_->AgeOf(*kept->second.entry);
}

bool CodeFetcher::NotInPageCache(std::size_t index) const {
  return cache_ != nullptr && cache_->offline() && PagesFromOf(index) != PagesFrom::kCache;
}

DownloadRecord CodeFetcher::FromCache(const KeptPage& page, PageSink& scratch) {
  const std::chrono::milliseconds started = platform_.SteadyNow();
  DownloadRecord record{.url = page.url, .result = WriteKeptPage(page, scratch)};
  record.duration = platform_.SteadyNow() - started;
  return record;
}

DownloadRecord CodeFetcher::Download(const std::string& url, PageSink& scratch,
                                     std::optional<KeptPage>* copy) {
  const std::chrono::milliseconds started = platform_.SteadyNow();
  std::string body;
  CopyingPageSink copying(scratch, body);
  PageSink& sink = copy != nullptr ? static_cast<PageSink&>(copying) : scratch;
  DownloadRecord record{.url = url, .result = downloader_->Download(url, sink)};
  record.duration = platform_.SteadyNow() - started;
  if (copy != nullptr && record.result.ok() && copying.copied()) {
    *copy = KeptPage{.url = url, .status = record.result.status, .body = std::move(body)};
  }
  return record;
}

void CodeFetcher::WaitFor(const Ahead& ahead) {
  while (!ahead.done.load(std::memory_order_acquire)) {
    host_waiting_.StopRequested();  // a stop cancels the token: the downloads end soon
    workers_->WaitForAny(kMessageDelivery);
  }
}

DownloadRecord CodeFetcher::SearchPage(std::size_t index, const std::string& url,
                                       PageSink& scratch) {
  Kept* kept = cache_ != nullptr ? &kept_[index] : nullptr;
  if (kept != nullptr && kept->entry) return FromCache(kept->entry->search, scratch);
  if (!InFlight()) return Download(url, scratch, kept != nullptr ? &kept->search : nullptr);
  // As a download at the code's turn would, a stop requested before the
  // page is taken ends the code, whether the page came or not.
  if (host_waiting_.StopRequested()) return StoppedDownload(url);
  Ahead& ahead = *ahead_[index];
  WaitFor(ahead);
  DownloadRecord record = ahead.search;
  if (record.result.ok() && !ahead.search_page.CopyTo(scratch)) {
    record.result.failure = DownloadFailure::kOther;
  }
  if (!record.result.ok()) scratch.Discard();
  return record;
}

DownloadRecord CodeFetcher::ItemPage(std::size_t index, const std::string& link,
                                     PageSink& scratch) {
  Kept* kept = cache_ != nullptr ? &kept_[index] : nullptr;
  if (kept != nullptr && kept->entry) {
    // The cache kept an entry only when its search page's first link was
    // its item page's URL, so this is the link; anything else brings no page.
    DownloadRecord record = kept->entry->item.url == link ? FromCache(kept->entry->item, scratch)
                                                          : DownloadRecord{.url = link};
    if (!record.result.ok()) scratch.Discard();
    return record;
  }
  if (!InFlight()) return Download(link, scratch, kept != nullptr ? &kept->item : nullptr);
  if (host_waiting_.StopRequested()) return StoppedDownload(link);
  const Ahead* ahead = ahead_[index].get();
  DownloadRecord record;
  if (ahead != nullptr && ahead->item && ahead->link == link) {
    record = *ahead->item;
    if (record.result.ok() && !ahead->item_page.CopyTo(scratch)) {
      record.result.failure = DownloadFailure::kOther;
    }
  } else {
    // The scratch file did not hold what the worker read: nothing was
    // fetched at this link.
    record.url = link;
  }
  if (!record.result.ok()) scratch.Discard();
  return record;
}

void CodeFetcher::KeepPages(std::size_t index) {
  if (cache_ == nullptr) return;
  Kept& kept = kept_[index];
  if (kept.entry) return;  // they came from the cache
  const Ahead* ahead = InFlight() ? ahead_[index].get() : nullptr;
  if (ahead != nullptr && ahead->item && ahead->search.result.ok() && ahead->item->result.ok()) {
    // Fetched ahead: both pages wait in their buffers still.
    std::string search, item;
    if (ahead->search_page.Read(&search) && ahead->item_page.Read(&item)) {
      kept.search = KeptPage{.url = ahead->search.url,
                             .status = ahead->search.result.status,
                             .body = std::move(search)};
      kept.item = KeptPage{
          .url = ahead->item->url, .status = ahead->item->result.status, .body = std::move(item)};
    }
  }
  if (kept.search && kept.item) cache_->Keep(kept.code_sent, *kept.search, *kept.item);
}

// A code may end while its pages are still coming (a stop before they were
// taken): they are waited for, briefly, since the stop ends their downloads.
void CodeFetcher::EndCode(std::size_t index) {
  kept_.erase(index);
  if (!InFlight() || ahead_[index] == nullptr) return;
  WaitFor(*ahead_[index]);
  ahead_[index].reset();
}

}  // namespace orvel
