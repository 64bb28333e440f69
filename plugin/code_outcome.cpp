/*
 * Turns the outcome of a code and the result of a download into the few words that the outcome log
 * and the host's summary show. OutcomeWords takes some of its texts from the shared log format and
 * holds the rest here. DownloadFailureWords adds the number of tries to the cause that
 * FailureWords gives.
 */
#include "plugin/code_outcome.h"

#include <string>

#include "common/outcome_log_format.h"

namespace orvel {

// The texts for lines written, stops, run errors and codes not reached come from outcome_log, so
// that this file and the log format share one definition of each.
std::string_view OutcomeWords(Outcome outcome) {
  switch (outcome) {
    case Outcome::kLineWritten:
      return outcome_log::kLineWritten;
    case Outcome::kEmptyEntry:
      return "empty entry";
    case Outcome::kCheckGaveNothing:
      return "the host's check gave nothing";
    case Outcome::kNotInPageCache:
      return "not in the page cache";
    case Outcome::kSearchDownloadFailed:
      return "search download failed";
    case Outcome::kNoResultLine:
      return "no result line on the search page";
    case Outcome::kResultLineWithoutLink:
      return "result line without a link";
    case Outcome::kLinkNotFollowed:
      return "link not followed (not http or https)";
    case Outcome::kItemDownloadFailed:
      return "item download failed";
    case Outcome::kNotItemPage:
      return "not an item page (no title heading)";
    case Outcome::kStopped:
      return outcome_log::kStopped;
    case Outcome::kNotReachedStop:
      return outcome_log::kNotReachedStopped;
    case Outcome::kRunError:
      return outcome_log::kRunErrorOutcome;
    case Outcome::kNotReachedError:
      return outcome_log::kNotReachedError;
    case Outcome::kNotReachedGivenUp:
      return outcome_log::kNotReachedGivenUp;
  }
  // Reached only for a value outside the named enumerators, such as one cast from an integer.
  return "?";
}

namespace {

// kNone gives an empty text, which DownloadFailureWords checks before it adds a separator. Only
// the HTTP status case reads a second field: status 404 gives "HTTP status 404".
std::string FailureWords(const DownloadResult& result) {
  switch (result.failure) {
    case DownloadFailure::kNone:
      return "";
    case DownloadFailure::kTimeOut:
      return "time-out";
    case DownloadFailure::kRefused:
      return "refused";
    case DownloadFailure::kNameNotResolved:
      return "name not resolved";
    case DownloadFailure::kTlsCertificate:
      return "TLS certificate";
    case DownloadFailure::kHttpStatus:
      return "HTTP status " + std::to_string(result.status);
    case DownloadFailure::kRedirectRefused:
      return "redirect refused";
    case DownloadFailure::kBodyCutShort:
      return "body cut short";
    case DownloadFailure::kConnectionReset:
      return "connection reset";
    case DownloadFailure::kTooLarge:
      return "page too large";
    case DownloadFailure::kBadEncoding:
      return "broken compression";
    case DownloadFailure::kStopped:
      return "stopped";
    case DownloadFailure::kOther:
      return "other error";
  }
  return "?";
}

}  // namespace

std::string DownloadFailureWords(const DownloadResult& result) {
  std::string words = FailureWords(result);
  // A store that needed a second try is worth knowing about, whatever came of it.
  if (result.attempts > 1) {
    // Example: a time-out after 3 attempts gives "time-out, 3 tries". A success after 2 attempts
    // gives "2 tries" alone, with no leading comma.
    words += (words.empty() ? "" : ", ") + std::to_string(result.attempts) + " tries";
  }
  return words;
}

}  // namespace orvel
