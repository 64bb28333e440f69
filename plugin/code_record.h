// The book record of one code, from its entry in the code list to its output
// line: what the run does before it asks the store, and what it does with the
// item page. The batch run and the page parser's fuzz target both go through
// here, so that they cannot drift apart.
#ifndef ORVEL_PLUGIN_CODE_RECORD_H_
#define ORVEL_PLUGIN_CODE_RECORD_H_

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "text/text.h"

namespace orvel {

class Platform;
struct PluginSettings;
class RecordObserver;

// Where one code's files are.
struct RecordPaths {
  Text work_folder;           // ends with the platform's separator
  std::string scratch_path;   // the work folder's "Temp.html"
  std::string settings_path;  // "Setting.ini" beside the host
  std::string cover_marker;   // CoverMarker of the image host
};

// The code that the host's check is asked about for an entry of the code
// list: the ISBN-10 of an 18-character combined code, else the entry. The
// code field holds it when the code's page is fetched.
Text CodeToCheck(std::string_view entry);

// The paths of a run in `work_folder` (which ends with the separator).
RecordPaths RecordPathsOf(Platform& platform, const PluginSettings& settings,
                          const Text& work_folder);

// Brings the item page of `code` (the code field, an 18-character code
// already cut up) into the scratch file and answers its link; std::nullopt
// when the code ends without a line.
using ItemPageFetcher = std::function<std::optional<Text>(const Text& code)>;

// Clears the record, takes the entry, loads the dictionaries and looks up the
// publisher, lets `fetch_item_page` bring the page, parses it and completes
// the record with the settings defaults. The output line, or std::nullopt
// when the code gives none. `observer` is told of every step that may
// change the record, of the page's rules and of the dictionary look-ups;
// the fetch is no step of its own.
std::optional<Text> LookUpRecord(Platform& platform, const RecordPaths& paths,
                                 std::string_view entry, const ItemPageFetcher& fetch_item_page,
                                 RecordObserver* observer = nullptr);

}  // namespace orvel

#endif  // ORVEL_PLUGIN_CODE_RECORD_H_
