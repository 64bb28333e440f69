// The headers the download clients act on, read from header lines as both
// clients get them.
#include "platform/response_headers.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace orvel {
namespace {

TEST(ResponseHeadersTest, RetryAfter) {
  using std::chrono::seconds;
  // Only a non-negative whole number of seconds is read, after trimming spaces and the line end.
  // Empty, negative, fractional and date values give no value, while a number too large for its
  // type is held at 1000000 seconds.
  const std::pair<const char*, std::optional<seconds>> cases[] = {
      {"1", seconds(1)},
      {" 120 \r\n", seconds(120)},
      {"0", seconds(0)},
      {"", std::nullopt},
      {"-5", std::nullopt},
      {"1.5", std::nullopt},
      {"Fri, 31 Dec 1999 23:59:59 GMT", std::nullopt},  // a date: not a number of seconds
      {"99999999999999999999", seconds(1000000)},
  };
  for (const auto& [text, retry_after] : cases) EXPECT_EQ(RetryAfter(text), retry_after) << text;
}

// The blank line ends the 302 answer's headers, so the 503 answer's values replace them and its
// missing Location clears has_location. Names match in any case, and two Content-Encoding lines
// are joined with ", " with their values trimmed.
TEST(ResponseHeadersTest, TheLastAnswersHeadersCount) {
  ResponseHeaders headers;
  for (const char* line :
       {"HTTP/1.1 302 Found\r\n", "Location: /elsewhere\r\n", "Content-Encoding: gzip\r\n",
        "Retry-After: 3\r\n", "\r\n", "HTTP/1.1 503 Service Unavailable\r\n", "retry-after:7\r\n",
        "CONTENT-ENCODING:  deflate \r\n", "Content-Encoding: br\r\n", "\r\n"}) {
    headers.AddLine(line);
  }
  EXPECT_EQ(headers.status, 503);
  EXPECT_EQ(headers.retry_after, std::chrono::seconds(7));
  EXPECT_EQ(headers.content_encoding, "deflate, br");
  EXPECT_FALSE(headers.has_location);
}

TEST(ResponseHeadersTest, WhoseBodyIsThePage) {
  // A 2xx status is the page. A 3xx with a Location is followed, so its body is not the page, but
  // 300 with nowhere to go is kept. 4xx, 1xx and a line with no status are not the page.
  const std::pair<std::vector<const char*>, bool> cases[] = {
      {{"HTTP/1.1 200 OK"}, true},
      {{"HTTP/2 200"}, true},
      {{"HTTP/1.1 204 No Content"}, true},
      {{"HTTP/1.1 301 Moved", "Location: https://x/"}, false},  // followed
      {{"HTTP/1.1 300 Choices"}, true},                         // nowhere to go
      {{"HTTP/1.1 404 Not Found"}, false},
      {{"HTTP/1.1 100 Continue"}, false},
      {{"garbage"}, false},
  };
  for (const auto& [lines, page] : cases) {
    ResponseHeaders headers;
    for (const char* line : lines) headers.AddLine(line);
    EXPECT_EQ(headers.BodyIsPage(), page) << lines[0];
  }
}

}  // namespace
}  // namespace orvel
