// orvel-check --lookup: for one name as the page gives it, its dictionary
// form and what each dictionary returns for it, through the plug-in's own
// look-ups.
#ifndef ORVEL_TOOLS_ORVEL_CHECK_LOOK_UP_REPORT_H_
#define ORVEL_TOOLS_ORVEL_CHECK_LOOK_UP_REPORT_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text/text.h"
#include "tools/orvel_check/language.h"

namespace orvel::check {

// A dictionary file's bytes; std::nullopt when the file is missing.
struct DictionaryFiles {
  std::optional<std::string> author;
  std::optional<std::string> publisher;
  std::optional<std::string> label;
};

// The report's lines (Shift-JIS, no line breaks). `publisher` narrows the
// label look-up to one publisher as the record's field holds it; without
// it, every publisher that the label dictionary holds the name's label key
// for is looked up.
std::vector<Text> LookUpReport(std::string_view name, std::optional<std::string_view> publisher,
                               const DictionaryFiles& files, Language language);

}  // namespace orvel::check

#endif  // ORVEL_TOOLS_ORVEL_CHECK_LOOK_UP_REPORT_H_
