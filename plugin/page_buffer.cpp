/*
 * Keeps one page's bytes as a download writes them. PageMemory shares one bound among every
 * buffer; each PageBuffer holds what that bound allows and sends the rest to a spill sink from the
 * platform. Finish closes the spill, and Read and CopyTo then join both parts in order.
 */
#include "plugin/page_buffer.h"

#include <algorithm>
#include <utility>

#include "platform/platform.h"

namespace orvel {

bool PageMemory::Take(std::uint64_t bytes) {
  MutexLock lock(mutex_);
  // Written as bound_ - taken_, which cannot wrap because taken_ grows only when a piece fits:
  // with a bound of 4 MB, 3 MB taken and 2 MB asked, 2 > 1 gives false.
  if (bytes > bound_ - taken_) return false;
  taken_ += bytes;
  return true;
}

void PageMemory::Give(std::uint64_t bytes) {
  MutexLock lock(mutex_);
  // The min keeps taken_ from wrapping below zero.
  taken_ -= std::min(bytes, taken_);
}

PageBuffer::PageBuffer(Platform& platform, PageMemory& memory, std::string spill_path)
    : platform_(platform), memory_(memory), spill_path_(std::move(spill_path)) {}

PageBuffer::~PageBuffer() { Clear(); }

void PageBuffer::Clear() {
  memory_.Give(held_.size());
  held_.clear();
  held_.shrink_to_fit();
  if (spilled_ != nullptr) {
    spilled_->Discard();
    spilled_.reset();
  }
  spill_finished_ = false;
}

bool PageBuffer::Begin() {
  // Clearing makes a retried download start with nothing held and no spill file.
  Clear();
  return true;
}

// Once a piece did not fit, every later one goes to the file, so that the
// page's bytes stay in order.
bool PageBuffer::Write(std::string_view bytes) {
  if (spilled_ == nullptr && memory_.Take(bytes.size())) {
    held_.append(bytes);
    return true;
  }
  if (spilled_ == nullptr) {
    spilled_ = platform_.OpenPageFile(spill_path_);
    if (!spilled_->Begin()) return false;
  }
  return spilled_->Write(bytes);
}

bool PageBuffer::Finish() {
  if (spilled_ == nullptr) return true;
  spill_finished_ = spilled_->Finish();
  return spill_finished_;
}

void PageBuffer::Discard() { Clear(); }

bool PageBuffer::Read(std::string* page) const {
  *page = held_;
  if (spilled_ == nullptr) return true;
  std::string rest;
  // A spill that never finished gives false rather than part of a page.
  if (!spill_finished_ || !platform_.ReadWholeFile(spill_path_, &rest)) return false;
  page->append(rest);
  return true;
}

bool PageBuffer::CopyTo(PageSink& sink) const {
  if (!sink.Begin()) return false;
  bool written = sink.Write(held_);
  if (written && spilled_ != nullptr) {
    std::string rest;
    written = spill_finished_ && platform_.ReadWholeFile(spill_path_, &rest) && sink.Write(rest);
  }
  if (written && sink.Finish()) return true;
  sink.Discard();
  return false;
}

}  // namespace orvel
