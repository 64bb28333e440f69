// The output line of the book record (68 comma-separated columns in the
// host's import order) and the output file of a run.
#ifndef ORVEL_COMMON_OUTPUT_LINE_H_
#define ORVEL_COMMON_OUTPUT_LINE_H_

#include <optional>
#include <string>
#include <string_view>

#include "common/book_record.h"
#include "text/text.h"

namespace orvel {

class Platform;

inline constexpr int kOutputColumnCount = 68;

// A column of the output line: its name, and the field it holds (none for
// columns 20 and 41). Columns that are always empty are named "unused".
struct OutputColumn {
  std::string_view name;
  std::optional<Field> field;
};

// Column `number`, 1 to 68.
const OutputColumn& OutputColumnAt(int number);

// The item of column `number` for the current record as BaseToLine writes
// it, without the quotes it may get; fields 3, 7 and 9 as the record holds
// them (BaseToLine gives them their half-width forms first).
Text OutputItem(int number);

// CR LF becomes "$$", a double quote "”" and a comma "，".
Text EscapeField(std::string_view text);

// The output line of the current record. Fields 3, 7 and 9 are first
// replaced in the record by their half-width forms.
Text BaseToLine();

// Writes the lines, each followed by CR LF, as the whole output file.
bool SaveOutputFile(Platform& platform, const std::string& path,
                    const TextList& lines);

}  // namespace orvel

#endif  // ORVEL_COMMON_OUTPUT_LINE_H_
