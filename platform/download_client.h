// The policy that every download client shares, so that libcurl, WinINet and
// the in-memory store fail and keep pages alike: a stop before the request
// sends nothing, the request keeps to its time, a status of 400 or more is a
// failure, and a failed page leaves nothing in its sink. A client supplies
// only its transport.
#ifndef ORVEL_PLATFORM_DOWNLOAD_CLIENT_H_
#define ORVEL_PLATFORM_DOWNLOAD_CLIENT_H_

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/download.h"

namespace orvel {

// What a transport brings back from the store.
struct TransportAnswer {
  // Why the transfer itself failed (no connection, a time-out, a stop, a
  // body cut short or too large ...); kNone when an answer came whole.
  DownloadFailure failure = DownloadFailure::kNone;
  int status = 0;           // of the last answer; 0 when none came
  std::uint64_t bytes = 0;  // decoded body bytes written to the sink
  std::optional<std::chrono::seconds> retry_after;
  // A connection to the store was made, its TLS handshake done (or one made
  // before was used).
  bool connected = false;
};

// The result of a download from its transport's answer: the transfer's own
// failure first, then no status at all, then the store's error statuses,
// whose bodies count for nothing.
DownloadResult ResultOfAnswer(const TransportAnswer& answer);

class ClientDownloader : public Downloader {
 public:
  DownloadResult Download(const std::string& url, PageSink& sink,
                          std::chrono::milliseconds time_limit) final;

 protected:
  ClientDownloader(const DownloadSettings& settings, DownloadWaiting waiting);

  // Sends the request and writes the decoded body of a page (status 200 to
  // 399, not a redirect that is followed) to `sink`, which has begun, within
  // `allowed`, the time left of the whole request. While it waits it asks
  // waiting().StopRequested() now and then, when waiting().Watched().
  virtual TransportAnswer Transfer(const std::string& url, PageSink& sink,
                                   std::chrono::milliseconds allowed) = 0;

  const DownloadSettings& settings() const { return settings_; }
  const DownloadWaiting& waiting() const { return waiting_; }

 private:
  DownloadSettings settings_;
  DownloadWaiting waiting_;
};

}  // namespace orvel

#endif  // ORVEL_PLATFORM_DOWNLOAD_CLIENT_H_
