// The outcome log: why each code of a run gave a line or none, appended as
// tab-separated UTF-8 lines to a file that the user names. Off unless
// configured; a log that cannot be written changes nothing of the run. Its
// columns are one table (outcome_log.cpp), named as common/outcome_log_format.h
// says, which writes both the column line and every code's line.
#ifndef ORVEL_PLUGIN_OUTCOME_LOG_H_
#define ORVEL_PLUGIN_OUTCOME_LOG_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "plugin/code_outcome.h"
#include "text/text.h"

namespace orvel {

class Platform;

struct RunHeader {
  std::string started_at;  // local date and time
  std::string version;
  std::string store_host;
  std::size_t codes = 0;
};

// What a run's pages held, for the warning that the store changed its pages.
struct PageTally {
  int result_pages = 0;              // search pages downloaded
  int result_pages_with_marker = 0;  // of those, holding the result marker
  int item_pages = 0;                // item pages downloaded
  int item_pages_parsed = 0;         // of those, holding a title heading
};

// The lines, without their line ends; texts of the record are Shift-JIS and
// come out as UTF-8.
std::string OutcomeLogColumnLine();
std::string RunHeaderLine(const RunHeader& header);
std::string OutcomeLine(std::size_t number, const CodeOutcome& outcome);
// The warning when at least five pages of a kind were downloaded and none held
// its marker; nothing otherwise.
std::optional<std::string> MarkerDriftWarning(const PageTally& tally);

// A time as "2026-12-12 18:30:05" in local time.
std::string LocalDateAndTime(std::chrono::system_clock::time_point time);

// A log file of one run. Every write goes straight to the file (a run that is
// ended by force keeps the lines before it); failures are ignored.
class OutcomeLog {
 public:
  // `configured` is the setting's path: empty for no log; a relative path is
  // taken from the work folder.
  OutcomeLog(Platform& platform, const std::string& configured, const Text& work_folder);

  bool enabled() const { return !path_.empty(); }
  const std::string& path() const { return path_; }

  // A new file starts with the byte-order mark and the column line; a file
  // whose latest column line is not this version's gets this version's first.
  void BeginRun(const RunHeader& header) noexcept;
  void Add(std::size_t number, const CodeOutcome& outcome) noexcept;
  // `error`: the message of an error that ended the run (Shift-JIS), if any;
  // `ended_early`: why the run ended before its list did otherwise, if so.
  void EndRun(const PageTally& tally, std::string_view error,
              std::string_view ended_early = {}) noexcept;

 private:
  void Append(const std::string& line) noexcept;

  Platform& platform_;
  std::string path_;
};

}  // namespace orvel

#endif  // ORVEL_PLUGIN_OUTCOME_LOG_H_
