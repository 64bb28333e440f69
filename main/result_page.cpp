/*
 * Finds the first result's item link in a result page converted to Shift-JIS, and builds an item
 * page's cover-image marker for an image host.
 */
#include "main/result_page.h"

#include "text/text_helpers.h"

namespace orvel {

ResultLink FindResultLink(std::string_view result_page) {
  for (const Text& line : SplitLines(EucJpToShiftJis(result_page))) {
    if (Contains(line, kResultMarker)) return {true, TextBetween(line, "<a href=\"", "\">")};
  }
  return {};
}

std::string CoverMarker(std::string_view image_host) {
  return "<dt><a href=\"//" + std::string(image_host) + "/book/cabinet/";
}

}  // namespace orvel
