#include "platform/download_client.h"

#include <algorithm>
#include <utility>

namespace orvel {

DownloadResult ResultOfAnswer(const TransportAnswer& answer) {
  DownloadResult result;
  result.status = answer.status;
  result.bytes = answer.bytes;
  result.retry_after = answer.retry_after;
  result.connected = answer.connected || answer.status > 0;
  if (answer.failure != DownloadFailure::kNone) {
    result.failure = answer.failure;
  } else if (answer.status == 0) {
    result.failure = DownloadFailure::kOther;
  } else if (answer.status >= 400) {
    // The store's error page is not the page asked for.
    result.failure = DownloadFailure::kHttpStatus;
    result.bytes = 0;
  } else {
    result.failure = DownloadFailure::kNone;
  }
  return result;
}

ClientDownloader::ClientDownloader(const DownloadSettings& settings, DownloadWaiting waiting)
    : settings_(settings), waiting_(std::move(waiting)) {}

// Every way of failing discards the sink: whatever an earlier download left
// there must not pass for this answer.
DownloadResult ClientDownloader::Download(const std::string& url, PageSink& sink,
                                          std::chrono::milliseconds time_limit) {
  DownloadResult result;
  if (waiting_.StopRequested()) {
    // A stop requested just before the request is not worth a connection.
    result.failure = DownloadFailure::kStopped;
  } else if (sink.Begin()) {
    const std::chrono::milliseconds allowed =
        std::clamp(time_limit, std::chrono::milliseconds(1),
                   DownloadSettings::WithinLongestTimeout(settings_.timeout));
    result = ResultOfAnswer(Transfer(url, sink, allowed));
    if (result.ok() && !sink.Finish()) result.failure = DownloadFailure::kOther;
  }
  if (!result.ok()) sink.Discard();
  return result;
}

}  // namespace orvel
