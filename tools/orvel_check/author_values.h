// What an author look-up gives, worded alike in the findings and in the
// look-up report: name "...", second text "...", third text "...".
#ifndef ORVEL_TOOLS_ORVEL_CHECK_AUTHOR_VALUES_H_
#define ORVEL_TOOLS_ORVEL_CHECK_AUTHOR_VALUES_H_

#include <string_view>

#include "text/text.h"
#include "tools/orvel_check/language.h"

namespace orvel::check {

Text AuthorValues(std::string_view name, std::string_view second_text, std::string_view third_text,
                  Language language);

}  // namespace orvel::check

#endif  // ORVEL_TOOLS_ORVEL_CHECK_AUTHOR_VALUES_H_
