// The item page parser: fills the book record from the store's item page.
#ifndef ORVEL_MAIN_PARSE_ITEM_PAGE_H_
#define ORVEL_MAIN_PARSE_ITEM_PAGE_H_

#include <string>
#include <string_view>

#include "text/text.h"

namespace orvel {

class Platform;
class RecordObserver;

// What makes a page an item page: the line of its title heading holds this.
inline constexpr std::string_view kTitleHeadingMarker = "<h1 itemprop=\"name\">";

// Reads the EUC-JP page at `page_path` and fills the book record. True when
// the page was an item page (a title heading was examined); false when the
// page is missing, cannot be read or has no title heading, or when a stop
// was requested before its first line. `cover_marker` is
// "<dt><a href=\"//" + image host + "/book/cabinet/". `observer` is told of
// every rule that applies to a line (with the lines it reads), of the look-ups
// inside them, and of the finishing steps.
bool ParseItemPage(Platform& platform, const std::string& page_path, std::string_view cover_marker,
                   RecordObserver* observer = nullptr);

// The page as the rules read it: the EUC-JP page file's lines, each followed
// by CR LF, converted to Shift-JIS, with "&amp;", "&quot;", "&lt;" and "&gt;"
// decoded in that order over the whole page. ItemPageLines splits it.
Text ItemPageText(std::string_view contents);
TextList ItemPageLines(std::string_view contents);

}  // namespace orvel

#endif  // ORVEL_MAIN_PARSE_ITEM_PAGE_H_
