// The outcome log's file format, which the plug-in writes and korvane.exe
// and the tests read: the names of the columns that readers look cells up
// by, and the marks of the lines that are not a code's. The writer's column
// table (plugin/outcome_log.cpp) names its columns with these; the order of
// the columns is the writer's alone, since readers find cells by name in
// the file's latest column line. Self-contained, so that the host may read
// the log without the plug-in's code.
#ifndef ORVEL_COMMON_OUTCOME_LOG_FORMAT_H_
#define ORVEL_COMMON_OUTCOME_LOG_FORMAT_H_

#include <string_view>

namespace orvel::outcome_log {

// A new log begins with a byte-order mark (UTF-8 throughout); every line
// ends with CR LF and cells are separated by tabs.
inline constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
inline constexpr std::string_view kLineEnd = "\r\n";
inline constexpr char kCellSeparator = '\t';

// Column names. The column line is the line whose first cell is kNumber;
// a code's line starts with its number.
inline constexpr std::string_view kNumber = "No.";
inline constexpr std::string_view kEntry = "Entry";
inline constexpr std::string_view kCodeSent = "Code sent";
inline constexpr std::string_view kOutcome = "Outcome";
inline constexpr std::string_view kSearchUrl = "Search URL";
inline constexpr std::string_view kSearchStatus = "Search status";
inline constexpr std::string_view kSearchBytes = "Search bytes";
inline constexpr std::string_view kSearchMilliseconds = "Search ms";
inline constexpr std::string_view kSearchFailure = "Search failure";
inline constexpr std::string_view kItemUrl = "Item URL";
inline constexpr std::string_view kItemStatus = "Item status";
inline constexpr std::string_view kItemBytes = "Item bytes";
inline constexpr std::string_view kItemMilliseconds = "Item ms";
inline constexpr std::string_view kItemFailure = "Item failure";
// The keys that the code's dictionary look-ups did not find, each as
// "AuthDB.dat |key|" and separated by "; "; empty unless "Unmatched" is set.
inline constexpr std::string_view kUnmatchedKeys = "Unmatched keys";
// With a page cache: "store" or "cache", and the cache entry's age in days
// (one decimal, cut, not rounded). Empty without a cache.
inline constexpr std::string_view kPagesFrom = "Pages from";
inline constexpr std::string_view kCacheAgeDays = "Cache age days";

// Lines about the run, each followed by its text.
inline constexpr std::string_view kRunMark = "# run ";
inline constexpr std::string_view kWarningMark = "# warning: ";
inline constexpr std::string_view kRunErrorMark = "# run error: ";
// Why a run ended before its list did, when it was not a stop or an error:
// the store given up.
inline constexpr std::string_view kRunEndedMark = "# run ended: ";

// The outcome of a code that gave its line.
inline constexpr std::string_view kLineWritten = "line written";

// The outcomes of codes that a stop or an error ended, or kept from their
// turn: korvane.exe tells from them how the run ended.
inline constexpr std::string_view kStopped = "stopped";
inline constexpr std::string_view kNotReachedStopped = "not reached: the run was stopped";
inline constexpr std::string_view kRunErrorOutcome = "run error";
inline constexpr std::string_view kNotReachedError = "not reached: the run ended with an error";
inline constexpr std::string_view kNotReachedGivenUp = "not reached: the store could not be reached";

}  // namespace orvel::outcome_log

#endif  // ORVEL_COMMON_OUTCOME_LOG_FORMAT_H_
