// One code explained from its kept pages, without the store: the look-up of a
// run (LookUpRecord) with the explaining observer, its pages taken from a
// CodePageSource. The work folder is only read: the item page stands in for
// the scratch file in memory.
#ifndef ORVEL_PLUGIN_EXPLAIN_CODE_H_
#define ORVEL_PLUGIN_EXPLAIN_CODE_H_

#include <string_view>

#include "plugin/code_pages.h"
#include "text/text.h"

namespace orvel {

class Platform;
struct PluginSettings;

struct CodeExplanation {
  enum class Result {
    kExplained,
    kNoPages,  // the source keeps no pages for the code
    kNoLine,   // the pages give no line (no link, or no item page)
  };
  Result result = Result::kNoPages;
  TextList lines;  // ExplanationLines of the code's record
};

// `work_folder` ends with the platform's separator. A dictionary that cannot
// be read raises a RunError.
CodeExplanation ExplainCodeFromPages(Platform& platform, const PluginSettings& settings,
                                     const Text& work_folder, std::string_view code,
                                     CodePageSource& pages);

}  // namespace orvel

#endif  // ORVEL_PLUGIN_EXPLAIN_CODE_H_
