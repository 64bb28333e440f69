// What became of each code of a run: the one outcome that ended it, and what
// its downloads did. The batch run fills one per entry of the code list; the
// outcome log writes them.
#ifndef ORVEL_PLUGIN_CODE_OUTCOME_H_
#define ORVEL_PLUGIN_CODE_OUTCOME_H_

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/record_observer.h"
#include "platform/download.h"
#include "text/text.h"

namespace orvel {

// Where a code ended, in the order of the run's steps.
enum class Outcome {
  kLineWritten,
  kEmptyEntry,             // the code list's line was empty
  kCheckGaveNothing,       // the host's check answered an empty text
  kNotInPageCache,         // offline, and the page cache has no entry for the code
  kSearchDownloadFailed,
  kNoResultLine,           // the search page has no line with the result marker
  kResultLineWithoutLink,  // the result line has no "<a href=\""
  kLinkNotFollowed,        // the link is not http or https
  kItemDownloadFailed,
  kNotItemPage,            // the item page has no title heading
  kStopped,                // a stop was requested during one of its downloads
  kNotReachedStop,         // the run was stopped before this code
  kRunError,               // an error ended the run during this code
  kNotReachedError,        // an error ended the run before this code
  kNotReachedGivenUp,      // the store was given up before this code (GiveUpAfter)
};

// The outcome in a few words, as the log and the host's summary show it.
std::string_view OutcomeWords(Outcome outcome);

// The cause of a failed download in a few words ("time-out", "HTTP status
// 404", ...); empty for a download that succeeded.
std::string DownloadFailureWords(const DownloadResult& result);

struct DownloadRecord {
  std::string url;
  DownloadResult result;
  std::chrono::milliseconds duration{0};
};

// A key that a look-up searched for and did not find.
struct UnmatchedKey {
  DictionaryFile file;
  Text key;  // "|"-enclosed, as searched for; the publisher's: its code by range
  bool operator==(const UnmatchedKey&) const = default;
};
// Where a code's pages came from: said only in a run with a page cache.
enum class PagesFrom { kUnsaid, kStore, kCache };

struct CodeOutcome {
  Text entry;      // the entry as listed
  Text code_sent;  // the host's form of it, as sent to the store
  Outcome outcome = Outcome::kNotReachedStop;
  std::optional<DownloadRecord> search;
  std::optional<DownloadRecord> item;
  // With "Unmatched" set, the keys that the look-ups of a code that gave its
  // line did not find.
  std::vector<UnmatchedKey> unmatched_keys;
  PagesFrom pages_from = PagesFrom::kUnsaid;
  std::optional<std::chrono::seconds> cache_age;  // when they came from the cache
};

}  // namespace orvel

#endif  // ORVEL_PLUGIN_CODE_OUTCOME_H_
