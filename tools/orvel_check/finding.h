// One thing the checker found in a dictionary file, and how it is printed.
// What kinds there are and what each says: finding_kinds.h.
#ifndef ORVEL_TOOLS_ORVEL_CHECK_FINDING_H_
#define ORVEL_TOOLS_ORVEL_CHECK_FINDING_H_

#include <cstddef>
#include <string_view>
#include <vector>

#include "text/text.h"
#include "tools/orvel_check/language.h"

namespace orvel::check {

// An error costs a look-up; a note is harmless.
enum class Severity { kError, kNote };

struct Finding {
  Text file;              // as the caller named it
  std::size_t line;       // 1-based line of the file
  std::string_view kind;  // a stable name, e.g. "key-form"
  Severity severity;
  Text message;     // what is wrong and what the look-up does because of it
  Text shown_line;  // the line, made visible (see Visible in text/message_text.h)
};

// One output line (without a line break):
//   FILE:LINE: error [KIND] MESSAGE -- line: SHOWN
// The part up to "]" is the same in every language.
Text FormatFinding(const Finding& finding, Language language);

// True when a finding is an error (notes are harmless).
bool HasErrors(const std::vector<Finding>& findings);

}  // namespace orvel::check

#endif  // ORVEL_TOOLS_ORVEL_CHECK_FINDING_H_
