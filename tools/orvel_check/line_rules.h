// Each dictionary's own line format, checked on one line of its text:
//   AuthDB.dat    "|" key "|" name "|" second text "|" third text "|"
//   PubDB.dat     "|" code "|" publisher name
//   LabelsDB.dat  "|" publisher "|" label key "|" label name
// (author_line.cpp, publisher_line.cpp, label_line.cpp).
#ifndef ORVEL_TOOLS_ORVEL_CHECK_LINE_RULES_H_
#define ORVEL_TOOLS_ORVEL_CHECK_LINE_RULES_H_

#include <cstddef>
#include <string_view>
#include <vector>

#include "tools/orvel_check/checked_dictionary.h"

namespace orvel::check {

// A line split as the look-ups split it, by character search.
struct LineCells {
  std::vector<std::size_t> separators;       // where its "|" characters stand; at least one
  std::vector<std::string_view> cells = {};  // the text after each; the last runs to the line's end
};

void CheckAuthorLine(CheckedDictionary& dictionary, const Line& line, const LineCells& split);
void CheckPublisherLine(CheckedDictionary& dictionary, const Line& line, const LineCells& split);
void CheckLabelLine(CheckedDictionary& dictionary, const Line& line, const LineCells& split);

}  // namespace orvel::check

#endif  // ORVEL_TOOLS_ORVEL_CHECK_LINE_RULES_H_
