// How a run of the plug-in ended, as korvane.exe tells it afterwards without
// the plug-in's code: from the run's lines in the outcome log and from
// whether the output file is there; and the exit status that says so.
#ifndef ORVEL_HOST_RUN_ENDING_H_
#define ORVEL_HOST_RUN_ENDING_H_

#include <cstddef>
#include <string_view>

namespace korvane {

// korvane.exe's exit statuses (--help and the README list them).
inline constexpr int kExitThroughTheList = 0;  // every code looked up, with a line or none
inline constexpr int kExitError = 1;           // the output not written, or an error ended the run
inline constexpr int kExitUsage = 2;           // wrong options
inline constexpr int kExitEndedEarly = 3;      // a stop ended the run before its list did

// What the run's lines of the outcome log say of its end. All false when
// the run has no lines there (no log kept, or the plug-in began no run).
struct LoggedEnd {
  bool error = false;    // "# run error: ", or a code that an error ended or kept from its turn
  bool stopped = false;  // a code that a stop ended or kept from its turn
};

// The end of the run whose lines begin at byte `run_start` of the outcome
// log `log_text` (the whole file).
LoggedEnd EndOfLoggedRun(std::string_view log_text, std::size_t run_start);

// The exit status of a run whose log says `logged`. An error outweighs a
// stop: the lines of a stopped run that were not written are lost all the
// same.
int ExitStatusOfRun(const LoggedEnd& logged, bool output_written);

}  // namespace korvane

#endif  // ORVEL_HOST_RUN_ENDING_H_
