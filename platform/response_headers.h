// The few headers of an answer that the download clients act on, read from
// its header lines the same way on both platforms.
#ifndef ORVEL_PLATFORM_RESPONSE_HEADERS_H_
#define ORVEL_PLATFORM_RESPONSE_HEADERS_H_

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace orvel {

// Retry-After's number of seconds; none for a date or anything else.
std::optional<std::chrono::seconds> RetryAfter(std::string_view value);

struct ResponseHeaders {
  int status = 0;                 // from the status line
  std::string content_encoding;   // empty when none was sent
  std::optional<std::chrono::seconds> retry_after;  // none sent, or a date
  bool has_location = false;      // a redirect to follow, when the status is 3xx

  // Whether the body of this answer is the page, not an error page or the
  // body of a redirect that is followed.
  bool BodyIsPage() const {
    return status >= 200 && status < 400 && !(status >= 300 && has_location);
  }

  // One header line, with or without its line end. A status line starts the
  // headers of a new answer (after a redirect or a 100 Continue), forgetting
  // those of the one before.
  void AddLine(std::string_view line);
};

}  // namespace orvel

#endif  // ORVEL_PLATFORM_RESPONSE_HEADERS_H_
