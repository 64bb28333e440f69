// The dictionary checker: the mistakes in "AuthDB.dat", "PubDB.dat" and
// "LabelsDB.dat" that make a look-up silently miss or return something else,
// each found by asking the plug-in's own look-up functions what they do with
// the file. Pure functions of a file's bytes; texts are Shift-JIS.
#ifndef ORVEL_TOOLS_ORVEL_CHECK_DICTIONARY_CHECK_H_
#define ORVEL_TOOLS_ORVEL_CHECK_DICTIONARY_CHECK_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text/text.h"
#include "tools/orvel_check/language.h"

namespace orvel::check {

enum class DictionaryKind { kAuthor, kPublisher, kLabel };

inline constexpr DictionaryKind kDictionaryKinds[] = {
    DictionaryKind::kAuthor, DictionaryKind::kPublisher, DictionaryKind::kLabel};

// "AuthDB.dat", "PubDB.dat", "LabelsDB.dat".
std::string_view FileName(DictionaryKind kind);
// The kind of a file by its name (the last path component, any case).
std::optional<DictionaryKind> KindOfFile(std::string_view path);

enum class Severity { kError, kNote };

struct Finding {
  Text file;          // as the caller named it
  std::size_t line;   // 1-based line of the file
  std::string kind;   // a stable name, e.g. "key-form"
  Severity severity;
  Text message;       // what is wrong and what the look-up does because of it
  Text shown_line;    // the line, made visible (see Visible)
};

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

// One output line (without a line break):
//   FILE:LINE: error [KIND] MESSAGE -- line: SHOWN
// The part up to "]" is the same in every language.
Text FormatFinding(const Finding& finding, Language language);

// True when a finding is an error (notes are harmless).
bool HasErrors(const std::vector<Finding>& findings);

}  // namespace orvel::check

#endif  // ORVEL_TOOLS_ORVEL_CHECK_DICTIONARY_CHECK_H_
