/*
 * Reads an answer's header lines one at a time into a ResponseHeaders. Each status line resets
 * everything, so after redirects or a 100 Continue only the last answer's headers remain. Header
 * names are matched without regard to case. Of all the headers, only Content-Encoding, Location
 * and Retry-After are kept, and RetryAfter turns the last of these into whole seconds with an
 * upper bound.
 */
#include "platform/response_headers.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace orvel {

namespace {

// More than anyone waits for.
constexpr std::chrono::seconds kLongestRetryAfter{1000000};

// Blanks are spaces, tabs, CR and LF, so a line passed with its "\r\n" end loses it here.
std::string_view Trimmed(std::string_view text) {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

// Only `name` is lowered, so `wanted` must already be lower case: "Retry-After" matches
// "retry-after", but "Retry-After" given as `wanted` never matches.
bool NameIs(std::string_view name, std::string_view wanted) {
  return name.size() == wanted.size() &&
         std::equal(name.begin(), name.end(), wanted.begin(), [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) == b;
         });
}

}  // namespace

// Only plain digits count: " 120\r\n" gives 120 seconds, while "-5", "1.5" or a date give none.
// "99999999999999999999" overflows in from_chars and gives kLongestRetryAfter.
std::optional<std::chrono::seconds> RetryAfter(std::string_view value) {
  value = Trimmed(value);
  if (value.empty() ||
      !std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  long long seconds = 0;
  auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), seconds);
  if (error == std::errc::result_out_of_range) return kLongestRetryAfter;
  return std::chrono::seconds(std::min<long long>(seconds, kLongestRetryAfter.count()));
}

void ResponseHeaders::AddLine(std::string_view line) {
  line = Trimmed(line);
  if (line.starts_with("HTTP/")) {
    *this = ResponseHeaders();
    // The code is the three characters after the first space: "HTTP/1.1 304 Not Modified" gives
    // 304 and "HTTP/2 200" gives 200. Anything else leaves the status at 0.
    const std::size_t space = line.find(' ');
    if (space != std::string_view::npos) {
      std::string_view code = line.substr(space + 1, 3);
      int number = 0;
      if (code.size() == 3 &&
          std::from_chars(code.data(), code.data() + 3, number).ptr == code.data() + 3) {
        status = number;
      }
    }
    return;
  }
  const std::size_t colon = line.find(':');
  if (colon == std::string_view::npos) return;
  const std::string_view name = Trimmed(line.substr(0, colon));
  const std::string_view value = Trimmed(line.substr(colon + 1));
  if (NameIs(name, "content-encoding")) {
    // Repeated, the codings add up in order.
    if (!content_encoding.empty()) content_encoding += ", ";
    content_encoding += value;
  } else if (NameIs(name, "location")) {
    // An empty Location counts as none, and a later Location line overrides an earlier one.
    has_location = !value.empty();
  } else if (NameIs(name, "retry-after")) {
    // A later Retry-After replaces an earlier one, and one that cannot be read clears it.
    retry_after = RetryAfter(value);
  }
}

}  // namespace orvel
