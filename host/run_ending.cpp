/*
 * Reads the run's slice of the outcome log and sets LoggedEnd's two flags from run-error lines and
 * from each code's outcome, matched against a table. ExitStatusOfRun then weighs those flags
 * against whether the output exists.
 */
#include "host/run_ending.h"

#include "common/outcome_log_format.h"
#include "host/outcome_log_reader.h"

namespace korvane {

namespace {

namespace log = orvel::outcome_log;

// The outcomes that end a run early, and how: one row each.
struct EndingOutcome {
  std::string_view outcome;
  bool error;  // else a stop
};

// A store given up is listed as a stop, not an error, so it leads to exit status 3.
constexpr EndingOutcome kEndingOutcomes[] = {
    {.outcome = log::kStopped, .error = false},
    {.outcome = log::kNotReachedStopped, .error = false},
    {.outcome = log::kRunErrorOutcome, .error = true},
    {.outcome = log::kNotReachedError, .error = true},
    {.outcome = log::kNotReachedGivenUp, .error = false},
};

}  // namespace

LoggedEnd EndOfLoggedRun(std::string_view log_text, std::size_t run_start) {
  const OutcomeLogText read = ReadOutcomeLog(log_text, run_start);
  LoggedEnd end;
  for (const LoggedLine& line : read.lines) {
    if (line.kind == LoggedLine::Kind::kRunError) end.error = true;
    if (line.kind != LoggedLine::Kind::kCode) continue;
    const std::string_view outcome = read.codes[line.code].Cell(log::kOutcome);
    for (const EndingOutcome& row : kEndingOutcomes) {
      if (outcome != row.outcome) continue;
      (row.error ? end.error : end.stopped) = true;
    }
  }
  return end;
}

int ExitStatusOfRun(const LoggedEnd& logged, bool output_written) {
  // With both flags set the result is 1. With only stopped set and output present it is 3.
  if (logged.error || !output_written) return kExitError;
  return logged.stopped ? kExitEndedEarly : kExitThroughTheList;
}

}  // namespace korvane
