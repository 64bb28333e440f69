// Where the pages of a run's codes come from. With one code in flight (the
// default) each page is downloaded into the scratch file at its code's turn,
// on the host's thread. With several, worker threads fetch the pages of the
// next codes while the host's thread works on the current one, and at each
// code's turn its pages are written into the scratch file as the download
// would have left them; the host's check is asked about the codes ahead on
// the host's thread, in list order. Everything the host, the user and the
// files see is what one code at a time gives; only the waiting overlaps.
#ifndef ORVEL_PLUGIN_CODE_FETCHER_H_
#define ORVEL_PLUGIN_CODE_FETCHER_H_

#include <atomic>
#include <chrono>
#include <cstddef>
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

  // `entries` is the code list; `cancel` is the run's, which ends every
  // download in flight; `host_waiting` is how a wait on the host's thread
  // delivers its window messages and takes a stop.
  CodeFetcher(Platform& platform, const PluginSettings& settings, const Text& work_folder,
              const std::vector<Text>& entries, const CancelToken& cancel,
              DownloadWaiting host_waiting);
  ~CodeFetcher();
  CodeFetcher(const CodeFetcher&) = delete;
  CodeFetcher& operator=(const CodeFetcher&) = delete;

  // The host's form of code `index` (0-based), whose code field is `code`:
  // what its search asks the store for. With several in flight the codes
  // after it, up to the number in flight, are checked too, in list order,
  // and their downloads start.
  Text CheckCode(std::size_t index, const Text& code);

  // Code `index`'s search page at `url` into `scratch`.
  DownloadRecord SearchPage(std::size_t index, const std::string& url, PageSink& scratch);
  // The item page at `link`, the link that the host's thread found in the
  // search page, into `scratch`.
  DownloadRecord ItemPage(std::size_t index, const std::string& link, PageSink& scratch);
  // Code `index` has ended: what was fetched for it goes.
  void EndCode(std::size_t index);

 private:
  // A code whose pages are fetched ahead of its turn.
  struct Ahead;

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
