// A page fetched ahead of its code's turn, kept until the host's thread
// writes it to the scratch file: in memory while the run's bound on the
// bytes of pages in flight allows, the rest in a file of its own, which goes
// with the buffer. The host is a 32-bit process: a few megabytes in memory
// over all the pages in flight, not as many times the largest page.
#ifndef ORVEL_PLUGIN_PAGE_BUFFER_H_
#define ORVEL_PLUGIN_PAGE_BUFFER_H_

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/download.h"
#include "platform/mutex.h"

namespace orvel {

class Platform;

// The bytes of the run's pages in flight that may be held in memory; shared
// by every buffer of the run, on any thread.
class PageMemory {
 public:
  explicit PageMemory(std::uint64_t bound) : bound_(bound) {}

  // Takes `bytes` of the bound; false, taking nothing, when they do not fit.
  bool Take(std::uint64_t bytes);
  void Give(std::uint64_t bytes);

 private:
  Mutex mutex_;
  const std::uint64_t bound_;
  std::uint64_t taken_ = 0;
};

class PageBuffer : public PageSink {
 public:
  // `spill_path` names the file for what memory cannot hold.
  PageBuffer(Platform& platform, PageMemory& memory, std::string spill_path);
  ~PageBuffer() override;
  PageBuffer(const PageBuffer&) = delete;
  PageBuffer& operator=(const PageBuffer&) = delete;

  bool Begin() override;
  bool Write(std::string_view bytes) override;
  bool Finish() override;
  void Discard() override;

  // The whole page; false when its spilled part cannot be read back.
  bool Read(std::string* page) const;
  // Writes the page into `sink` as a download would: begun, written, finished.
  bool CopyTo(PageSink& sink) const;

 private:
  void Clear();

  Platform& platform_;
  PageMemory& memory_;
  const std::string spill_path_;
  std::string held_;                   // the page's first bytes
  std::unique_ptr<PageSink> spilled_;  // the rest, once memory ran out
  bool spill_finished_ = false;
};

}  // namespace orvel

#endif  // ORVEL_PLUGIN_PAGE_BUFFER_H_
