// How korvane.exe tells from the outcome log and the output file how a run
// ended, and the exit status it gives. The logs are written by the plug-in's
// own writer, so its words for each outcome are the ones read here.
#include "host/run_ending.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plugin/outcome_log.h"

namespace korvane {
namespace {

using orvel::Outcome;

// A run's lines as the plug-in writes them, then `tail` (lines of its own).
std::string RunLines(const std::vector<Outcome>& outcomes, const std::string& tail = "") {
  // The header line counts the codes, and the outcome lines are numbered from 1; every line ends
  // in CRLF. tail is appended as given, so it must carry its own line ends.
  std::string log = orvel::RunHeaderLine({.started_at = "2026-12-12 10:00:00",
                                          .version = "1.3.0",
                                          .store_host = "s",
                                          .codes = outcomes.size()}) +
                    "\r\n";
  for (std::size_t i = 0; i < outcomes.size(); ++i) {
    log += orvel::OutcomeLine(i + 1, {.entry = "A", .code_sent = "A", .outcome = outcomes[i]}) +
           "\r\n";
  }
  return log + tail;
}

std::string NewLog(const std::string& run_lines) {
  // Puts the leading bytes and the column line ahead of the runs, the way a log file starts, so
  // the offsets below count them too.
  return "\xEF\xBB\xBF" + orvel::OutcomeLogColumnLine() + "\r\n" + run_lines;
}

// Appended as a tail: the plug-in's own line saying the output could not be written.
constexpr const char* kRunError = "# run error: /out/books.csv に書き込めません\r\n";

// Per the cases, a run error or no output gives kExitError. Otherwise a stopped or stop-skipped
// code gives kExitEndedEarly, and anything else gives kExitThroughTheList, even when no code gave
// a line.
TEST(RunEndingTest, ExitStatusFromTheLogAndTheOutput) {
  struct Case {
    const char* name;
    // Empty unless a case needs older runs ahead of this one in the same log.
    std::string earlier_runs = "";  // lines of the log before this run's
    std::string run;                // this run's lines
    bool output_written;
    int status;
  };
  const Case cases[] = {
      {.name = "every code looked up, some without a line",
       .run = RunLines({Outcome::kLineWritten, Outcome::kCheckGaveNothing,
                        Outcome::kSearchDownloadFailed, Outcome::kEmptyEntry}),
       .output_written = true,
       .status = kExitThroughTheList},
      {.name = "no code gave a line: an empty output file",
       .run = RunLines({Outcome::kNoResultLine}),
       .output_written = true,
       .status = kExitThroughTheList},
      {.name = "a stop during a download",
       .run = RunLines({Outcome::kLineWritten, Outcome::kStopped, Outcome::kNotReachedStop}),
       .output_written = true,
       .status = kExitEndedEarly},
      {.name = "a stop before the first code: an empty output file",
       .run = RunLines({Outcome::kNotReachedStop, Outcome::kNotReachedStop}),
       .output_written = true,
       .status = kExitEndedEarly},
      {.name = "a stop at the last code",
       .run = RunLines({Outcome::kLineWritten, Outcome::kStopped}),
       .output_written = true,
       .status = kExitEndedEarly},
      {.name = "the output could not be written (a full disk)",
       .run = RunLines({Outcome::kLineWritten, Outcome::kLineWritten}, kRunError),
       .output_written = false,
       .status = kExitError},
      {.name = "a stop, then the output could not be written",
       .run = RunLines({Outcome::kLineWritten, Outcome::kNotReachedStop}, kRunError),
       .output_written = false,
       .status = kExitError},
      {.name = "an error during a code: the lines before it are saved",
       .run = RunLines({Outcome::kLineWritten, Outcome::kRunError, Outcome::kNotReachedError},
                       "# run error: /w/AuthDB.dat を読み込めません\r\n"),
       .output_written = true,
       .status = kExitError},
      {.name = "the host could not be bound: no output",
       .run = RunLines({Outcome::kNotReachedError, Outcome::kNotReachedError}),
       .output_written = false,
       .status = kExitError},
      {.name = "the plug-in began no run and wrote no output (no work folder)",
       .run = "",
       .output_written = false,
       .status = kExitError},
      {.name = "no log to read, an output file",
       .run = "",
       .output_written = true,
       .status = kExitThroughTheList},
      {.name = "an earlier run's stop and error are not this run's",
       .earlier_runs = RunLines({Outcome::kStopped, Outcome::kNotReachedStop}, kRunError),
       .run = RunLines({Outcome::kLineWritten}),
       .output_written = true,
       .status = kExitThroughTheList},
  };
  for (const Case& c : cases) {
    // Earlier runs come first, so this run's lines are always the end of the log.
    const std::string log = NewLog(c.earlier_runs + c.run);
    // The offset log.size() - c.run.size() is where this run's lines begin, so the earlier run's
    // stop and error fall before it and are not read. With an empty run the offset is the log's
    // end.
    const LoggedEnd logged = EndOfLoggedRun(log, log.size() - c.run.size());
    EXPECT_EQ(ExitStatusOfRun(logged, c.output_written), c.status) << c.name;
  }
}

}  // namespace
}  // namespace korvane
