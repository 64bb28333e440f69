#include "host/run_summary.h"

#include <cstdio>
#include <vector>

namespace korvane {

namespace {

// The log's columns: number, entry, code sent, outcome, then five for each
// of the two downloads, the failure last.
constexpr std::size_t kEntryColumn = 1;
constexpr std::size_t kOutcomeColumn = 3;
constexpr std::size_t kSearchFailureColumn = 8;
constexpr std::size_t kItemFailureColumn = 13;
constexpr std::string_view kLineWritten = "line written";

std::vector<std::string_view> Split(std::string_view text, std::string_view separator) {
  std::vector<std::string_view> parts;
  for (;;) {
    const std::size_t end = text.find(separator);
    parts.push_back(text.substr(0, end));
    if (end == std::string_view::npos) return parts;
    text.remove_prefix(end + separator.size());
  }
}

std::string Clock(double seconds) {
  const long total = seconds < 0 ? 0 : static_cast<long>(seconds + 0.5);
  char text[32];
  std::snprintf(text, sizeof(text), "%ld:%02ld", total / 60, total % 60);
  return text;
}

}  // namespace

std::string SummaryOfRun(std::string_view log_of_run) {
  if (log_of_run.starts_with("\xEF\xBB\xBF")) log_of_run.remove_prefix(3);
  bool run_found = false;
  int codes = 0;
  int lines = 0;
  std::string without_line;
  std::string warning;
  for (std::string_view line : Split(log_of_run, "\r\n")) {
    if (line.starts_with("# run error: ")) {
      warning += "The run ended with an error: " + std::string(line.substr(13)) + "\n";
    } else if (line.starts_with("# run ")) {
      run_found = true;
    } else if (line.starts_with("# warning: ")) {
      warning += "Warning: " + std::string(line.substr(11)) + "\n";
    } else if (!line.empty() && line[0] >= '0' && line[0] <= '9') {
      const std::vector<std::string_view> cells = Split(line, "\t");
      if (cells.size() <= kItemFailureColumn) continue;
      ++codes;
      if (cells[kOutcomeColumn] == kLineWritten) {
        ++lines;
        continue;
      }
      std::string_view entry = cells[kEntryColumn];
      std::string_view cause = !cells[kItemFailureColumn].empty()
                                   ? cells[kItemFailureColumn]
                                   : cells[kSearchFailureColumn];
      without_line += "  " + std::string(cells[0]) + "  " +
                      (entry.empty() ? std::string("(empty)") : std::string(entry)) + "  " +
                      std::string(cells[kOutcomeColumn]);
      if (!cause.empty() && cause != "stopped") without_line += " (" + std::string(cause) + ")";
      without_line += "\n";
    }
  }
  if (!run_found) return std::string();
  std::string summary = "Summary: " + std::to_string(codes) + (codes == 1 ? " code, " : " codes, ") +
                        std::to_string(lines) + (lines == 1 ? " line" : " lines") + " written";
  if (without_line.empty()) return summary + ".\n" + warning;
  const int missing = codes - lines;
  return summary + "; " + std::to_string(missing) + (missing == 1 ? " code" : " codes") +
         " without a line:\n" + without_line + warning;
}

std::string ProgressLine(int index, int count, std::string_view code, double elapsed_seconds) {
  std::string line = "[" + std::to_string(index) + "/" + std::to_string(count) + "] " +
                      std::string(code) + "  " + Clock(elapsed_seconds) + " elapsed";
  // The codes done so far give the pace of the rest.
  const int done = index - 1;
  if (done > 0 && count >= index) {
    line += ", about " + Clock(elapsed_seconds / done * (count - done)) + " left";
  }
  return line;
}

int CountEntries(std::string_view code_list) {
  const std::size_t zero = code_list.find('\0');
  if (zero != std::string_view::npos) code_list = code_list.substr(0, zero);
  int entries = 0;
  std::size_t start = 0;
  for (std::size_t i = 0; i < code_list.size(); ++i) {
    if (code_list[i] != '\r' && code_list[i] != '\n') continue;
    ++entries;
    if (code_list[i] == '\r' && i + 1 < code_list.size() && code_list[i + 1] == '\n') ++i;
    start = i + 1;
  }
  return entries + (start < code_list.size() ? 1 : 0);
}

}  // namespace korvane
