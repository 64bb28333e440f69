// What korvane.exe tells the person after a run and while it goes on: the
// summary read from the plug-in's outcome log, and the progress line.
#ifndef ORVEL_HOST_RUN_SUMMARY_H_
#define ORVEL_HOST_RUN_SUMMARY_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace korvane {

// The summary of the run whose lines begin at byte `run_start` of the
// outcome log `log_text` (the whole file, UTF-8, tab-separated): the number
// of codes and lines, each code without a line with its outcome, and the
// log's warning if it gave one. Empty when no run begins there.
std::string SummaryOfRun(std::string_view log_text, std::size_t run_start = 0);

// "[12/50] 9784000000017  0:14 elapsed, about 0:44 left": code `index` of
// `count` has just begun after `elapsed_seconds`.
std::string ProgressLine(int index, int count, std::string_view code, double elapsed_seconds);

// How many entries the plug-in makes of a code list: lines broken at CR LF, a
// lone CR or a lone LF; a final break adds none; a zero byte ends the list.
int CountEntries(std::string_view code_list);

}  // namespace korvane

#endif  // ORVEL_HOST_RUN_SUMMARY_H_
