// The plug-in's outcome log as a reader sees it: each code's line read by
// the names of the file's latest column line before it, so that a column
// added or moved breaks no reader. korvane.exe's summary and the tests read
// the log through this.
#ifndef ORVEL_HOST_OUTCOME_LOG_READER_H_
#define ORVEL_HOST_OUTCOME_LOG_READER_H_

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace korvane {

// One code's line: its cells, found by column name.
class LoggedCode {
 public:
  using Names = std::shared_ptr<const std::vector<std::string>>;

  LoggedCode(Names names, std::vector<std::string> cells);

  // The cell under the column `name`; empty when the line has no such cell.
  std::string_view Cell(std::string_view name) const;

 private:
  Names names_;  // the column line's, shared by the codes after it
  std::vector<std::string> cells_;
};

// A line of the log after the column lines, in file order.
struct LoggedLine {
  enum class Kind { kRun, kCode, kWarning, kRunError, kRunEnded };
  Kind kind;
  std::string text;  // after the line's mark ("# run ", ...); empty for a code
  std::size_t code;  // the index into ReadOutcomeLog's codes, for a code
};

struct OutcomeLogText {
  std::vector<LoggedCode> codes;
  std::vector<LoggedLine> lines;
};

// The lines of `log` (the whole file) from byte `from` on; the column lines
// before `from` still name the cells of the lines after it. A code line
// before any column line is left out: nothing says what its cells are.
OutcomeLogText ReadOutcomeLog(std::string_view log, std::size_t from = 0);

}  // namespace korvane

#endif  // ORVEL_HOST_OUTCOME_LOG_READER_H_
