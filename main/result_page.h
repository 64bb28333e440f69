// The store's result page: where the first result's item link stands, and
// the marker of the cover image on the item page that follows it. Beside the
// item page's rules, so that everything the plug-in knows about the store's
// pages lives in one folder.
#ifndef ORVEL_MAIN_RESULT_PAGE_H_
#define ORVEL_MAIN_RESULT_PAGE_H_

#include <string>
#include <string_view>

#include "text/text.h"

namespace orvel {

// The class that marks the first result's line.
inline constexpr std::string_view kResultMarker = "l-id=search-c-item-text-01";

// The first result of a result page (EUC-JP bytes): whether a line holds the
// result marker, and the text between the first "<a href=\"" and the next
// "\">" on the first such line (empty without the link's opening).
struct ResultLink {
  bool line_found = false;
  Text link;
};
ResultLink FindResultLink(std::string_view result_page);

// The link alone; empty when there is no result line or no link on it.
inline Text FirstItemLink(std::string_view result_page) {
  return FindResultLink(result_page).link;
}

// What the item page's cover image line holds for the store's image host.
std::string CoverMarker(std::string_view image_host);

}  // namespace orvel

#endif  // ORVEL_MAIN_RESULT_PAGE_H_
