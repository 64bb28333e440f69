// The rules that the lines of every dictionary share: a key is closed and in
// dictionary form, the look-up does not find it before its own line, and a
// value has no blanks around it nor a "|" inside. Each adds its finding to
// the dictionary and says whether the line may be checked further.
#ifndef ORVEL_TOOLS_ORVEL_CHECK_ENTRY_RULES_H_
#define ORVEL_TOOLS_ORVEL_CHECK_ENTRY_RULES_H_

#include <cstddef>
#include <string_view>
#include <vector>

#include "tools/orvel_check/checked_dictionary.h"
#include "tools/orvel_check/finding_kinds.h"

namespace orvel::check {

// The key runs from the first "|" to the "|" that closes it, the
// `key_separators`-th; without that one the key never stands in the text.
bool CheckKeyClosed(CheckedDictionary& dictionary, const Line& line,
                    const std::vector<std::size_t>& separators, std::size_t key_separators);

// The look-up searches for a name's dictionary form only.
bool CheckKeyForm(CheckedDictionary& dictionary, const Line& line, std::string_view key,
                  bool label);

// `enclosed_key` of `line` is found by the look-up at `found`, before the
// line: which line wins, and what the look-up gives there.
void AddShadowed(CheckedDictionary& dictionary, const Line& line, std::string_view enclosed_key,
                 std::size_t found, const LookUpResult& gives);

// `value` is the line's cell `cell` (see ValueFacts).
void CheckValue(CheckedDictionary& dictionary, const Line& line, std::size_t cell,
                std::string_view value);

}  // namespace orvel::check

#endif  // ORVEL_TOOLS_ORVEL_CHECK_ENTRY_RULES_H_
