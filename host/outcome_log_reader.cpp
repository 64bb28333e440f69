/*
 * Splits the log into lines and tab-separated cells in one pass, and keeps the latest column-name
 * line as a names vector shared by the code lines after it. Lines from byte `from` on become
 * marked run lines or code lines. Cell then looks a name up in that shared vector.
 */
#include "host/outcome_log_reader.h"

#include <utility>

#include "common/outcome_log_format.h"

namespace korvane {

namespace log = orvel::outcome_log;

namespace {

// A line with no separator gives one cell, and an empty line gives one empty cell, so the result
// is never empty and front() below is always valid.
std::vector<std::string> Cells(std::string_view line) {
  std::vector<std::string> cells;
  for (;;) {
    const std::size_t end = line.find(log::kCellSeparator);
    cells.emplace_back(line.substr(0, end));
    if (end == std::string_view::npos) return cells;
    line.remove_prefix(end + 1);
  }
}

}  // namespace

LoggedCode::LoggedCode(Names names, std::vector<std::string> cells)
    : names_(std::move(names)), cells_(std::move(cells)) {}

// The search is linear. An unknown name, or a short line with fewer cells than names, gives an
// empty view into nothing.
std::string_view LoggedCode::Cell(std::string_view name) const {
  const std::vector<std::string>& names = *names_;
  for (std::size_t i = 0; i < names.size() && i < cells_.size(); ++i) {
    if (names[i] == name) return cells_[i];
  }
  return std::string_view();
}

OutcomeLogText ReadOutcomeLog(std::string_view text, std::size_t from) {
  OutcomeLogText read;
  LoggedCode::Names names;
  std::size_t start = 0;
  if (text.starts_with(log::kByteOrderMark)) start = log::kByteOrderMark.size();
  while (start < text.size()) {
    std::size_t end = text.find(log::kLineEnd, start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(start, end - start);
    // The slice is judged by where a line starts, so a line that straddles `from` is left out.
    const bool in_slice = start >= from;
    start = end + log::kLineEnd.size();
    std::vector<std::string> cells = Cells(line);
    // Column lines are taken before the slice test, so names given before `from` still label the
    // code lines after it.
    if (cells.front() == log::kNumber) {
      names = std::make_shared<const std::vector<std::string>>(std::move(cells));
      continue;
    }
    if (!in_slice || line.empty()) continue;
    auto mark = [&](std::string_view prefix, LoggedLine::Kind kind) {
      if (!line.starts_with(prefix)) return false;
      read.lines.push_back({kind, std::string(line.substr(prefix.size())), 0});
      return true;
    };
    if (mark(log::kRunErrorMark, LoggedLine::Kind::kRunError) ||
        mark(log::kRunEndedMark, LoggedLine::Kind::kRunEnded) ||
        mark(log::kWarningMark, LoggedLine::Kind::kWarning) ||
        mark(log::kRunMark, LoggedLine::Kind::kRun)) {
      continue;
    }
    // line[0] cannot be out of range, since empty lines were skipped above.
    if (line[0] >= '0' && line[0] <= '9' && names != nullptr) {
      read.lines.push_back({LoggedLine::Kind::kCode, std::string(), read.codes.size()});
      read.codes.emplace_back(names, std::move(cells));
    }
  }
  return read;
}

}  // namespace korvane
