// The dictionary checker: the mistakes in "AuthDB.dat", "PubDB.dat" and
// "LabelsDB.dat" that make a look-up silently miss or return something else,
// each found by asking the plug-in's own look-up functions what they do with
// the file. Pure functions of a file's bytes; texts are Shift-JIS.
#ifndef ORVEL_TOOLS_ORVEL_CHECK_DICTIONARY_CHECK_H_
#define ORVEL_TOOLS_ORVEL_CHECK_DICTIONARY_CHECK_H_

#include <string_view>
#include <vector>

#include "tools/orvel_check/dictionary_kind.h"
#include "tools/orvel_check/finding.h"
#include "tools/orvel_check/language.h"

namespace orvel::check {

// How the checker learns which keys the look-up meets before their own
// line. kIndexed asks the look-up only about the lines where an index of the
// text between "|" bytes says it will (or cannot tell); kEveryLine asks it
// about every line. The findings are the same; a file of many thousand lines
// takes a search over the whole text per line with kEveryLine.
enum class Search { kIndexed, kEveryLine };

// Every finding in one dictionary file, in line order. `file` only labels
// the findings.
std::vector<Finding> CheckDictionary(DictionaryKind kind, std::string_view file,
                                     std::string_view contents, Language language,
                                     Search search = Search::kIndexed);

}  // namespace orvel::check

#endif  // ORVEL_TOOLS_ORVEL_CHECK_DICTIONARY_CHECK_H_
