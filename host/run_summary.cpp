/*
 * Builds the text shown after a run and while it goes on. SummaryOfRun counts the code lines in
 * the run's slice and lists those whose outcome is not a written line. It appends the warning
 * lines after the counts. CountEntries splits the list as the plug-in does, giving the progress
 * line its total.
 */
#include "host/run_summary.h"

#include <cstdio>

#include "common/outcome_log_format.h"
#include "host/outcome_log_reader.h"

namespace korvane {

namespace {

namespace log = orvel::outcome_log;

// A failed download's cause, except a stop, which the outcome says already.
constexpr std::string_view kStoppedCause = "stopped";

// Rounds to the nearest second and clamps negatives to zero: 74.6 s becomes 75, shown as "1:15".
std::string Clock(double seconds) {
  const long total = seconds < 0 ? 0 : static_cast<long>(seconds + 0.5);
  char text[32];
  std::snprintf(text, sizeof(text), "%ld:%02ld", total / 60, total % 60);
  return text;
}

// "  2  B  item download failed (HTTP status 404)"
std::string WithoutLine(const LoggedCode& code) {
  const std::string_view entry = code.Cell(log::kEntry);
  const std::string_view item_cause = code.Cell(log::kItemFailure);
  // An item download failure outranks a search failure. A cause of "stopped" is dropped further
  // on, because the outcome already says so.
  const std::string_view cause =
      !item_cause.empty() ? item_cause : code.Cell(log::kSearchFailure);
  std::string line = "  " + std::string(code.Cell(log::kNumber)) + "  " +
                     (entry.empty() ? std::string("(empty)") : std::string(entry)) + "  " +
                     std::string(code.Cell(log::kOutcome));
  if (!cause.empty() && cause != kStoppedCause) line += " (" + std::string(cause) + ")";
  return line + "\n";
}

}  // namespace

std::string SummaryOfRun(std::string_view log_text, std::size_t run_start) {
  const OutcomeLogText read = ReadOutcomeLog(log_text, run_start);
  bool run_found = false;
  int codes = 0;
  int lines = 0;
  std::string without_line;
  std::string warning;
  for (const LoggedLine& line : read.lines) {
    switch (line.kind) {
      case LoggedLine::Kind::kRun:
        run_found = true;
        break;
      case LoggedLine::Kind::kRunError:
        warning += "The run ended with an error: " + line.text + "\n";
        break;
      case LoggedLine::Kind::kWarning:
        warning += "Warning: " + line.text + "\n";
        break;
      case LoggedLine::Kind::kRunEnded:
        warning += "The run ended early: " + line.text + "\n";
        break;
      case LoggedLine::Kind::kCode: {
        const LoggedCode& code = read.codes[line.code];
        ++codes;
        if (code.Cell(log::kOutcome) == log::kLineWritten) {
          ++lines;
        } else {
          without_line += WithoutLine(code);
        }
        break;
      }
    }
  }
  // Without a "# run" line in the slice the result is empty, even when code lines were counted.
  if (!run_found) return std::string();
  std::string summary = "Summary: " + std::to_string(codes) + (codes == 1 ? " code, " : " codes, ") +
                        std::to_string(lines) + (lines == 1 ? " line" : " lines") + " written";
  if (without_line.empty()) return summary + ".\n" + warning;
  // Each code that wrote no line added exactly one entry to without_line, so this difference
  // matches the list.
  const int missing = codes - lines;
  return summary + "; " + std::to_string(missing) + (missing == 1 ? " code" : " codes") +
         " without a line:\n" + without_line + warning;
}

std::string ProgressLine(int index, int count, std::string_view code, double elapsed_seconds) {
  std::string line = "[" + std::to_string(index) + "/" + std::to_string(count) + "] " +
                      std::string(code) + "  " + Clock(elapsed_seconds) + " elapsed";
  // The codes done so far give the pace of the rest.
  const int done = index - 1;
  // The pace comes from finished codes: code 11 of 50 at 20 s gives done 10 at 2 s each, times 40
  // remaining, so "1:20 left". The count check keeps the remainder from going negative.
  if (done > 0 && count >= index) {
    line += ", about " + Clock(elapsed_seconds / done * (count - done)) + " left";
  }
  return line;
}

int CountEntries(std::string_view code_list) {
  // main hands the list to the plug-in as a C string, so nothing after a zero byte reaches it.
  const std::size_t zero = code_list.find('\0');
  if (zero != std::string_view::npos) code_list = code_list.substr(0, zero);
  int entries = 0;
  std::size_t start = 0;
  for (std::size_t i = 0; i < code_list.size(); ++i) {
    if (code_list[i] != '\r' && code_list[i] != '\n') continue;
    ++entries;
    // CR LF is one break because the LF is skipped: "a\r\nb" breaks once.
    if (code_list[i] == '\r' && i + 1 < code_list.size() && code_list[i + 1] == '\n') ++i;
    start = i + 1;
  }
  // Text after the last break counts as one more entry, so "a\n" gives 1 and "a\r\nb" gives 2.
  return entries + (start < code_list.size() ? 1 : 0);
}

}  // namespace korvane
