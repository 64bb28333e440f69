/*
 * Prints one finding as a single line and tells whether a list of findings holds any error.
 */
#include "tools/orvel_check/finding.h"

#include <algorithm>
#include <string>

#include "text/message_text.h"

namespace orvel::check {

Text FormatFinding(const Finding& finding, Language language) {
  Text line = Cat({finding.file, ":", std::to_string(finding.line), ": ",
                   finding.severity == Severity::kError ? "error" : "note", " [", finding.kind,
                   "] ", finding.message});
  // The shown-line suffix is added only when a line was captured; only its label changes with the
  // language, so everything before it prints alike in both.
  if (!finding.shown_line.empty()) {
    line += language == Language::kJapanese ? Cat({" -- "_sj, "行: "_sj}) : " -- line: ";
    line += finding.shown_line;
  }
  return line;
}

bool HasErrors(const std::vector<Finding>& findings) {
  return std::any_of(findings.begin(), findings.end(),
                     [](const Finding& f) { return f.severity == Severity::kError; });
}

}  // namespace orvel::check
