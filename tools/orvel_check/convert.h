// orvel-check --convert: a Shift-JIS copy of a dictionary saved as UTF-8 or
// UTF-16, and the characters that code page 932 cannot hold.
#ifndef ORVEL_TOOLS_ORVEL_CHECK_CONVERT_H_
#define ORVEL_TOOLS_ORVEL_CHECK_CONVERT_H_

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text/text.h"
#include "tools/orvel_check/encoding.h"
#include "tools/orvel_check/language.h"

namespace orvel::check {

// The code page 932 bytes of one character, std::nullopt when code page 932
// has no character of its own for it (no best-fit look-alikes).
using CodePage932Encoder = std::function<std::optional<std::string>(char32_t)>;

struct UnheldCharacter {
  std::size_t line;  // 1-based
  char32_t code_point;
};

struct Conversion {
  std::string bytes;  // Shift-JIS, line breaks as they were, "?" for each unheld character
  std::vector<UnheldCharacter> unheld;
};

// `contents` in the UTF-8 or UTF-16 `encoding`; the byte-order mark is left
// out of the copy.
Conversion ConvertToShiftJis(std::string_view contents, DetectedEncoding encoding,
                             const CodePage932Encoder& encode);

// The messages of a conversion; `file` and `copy` are the paths as shown.
Text UnheldMessage(std::string_view file, const UnheldCharacter& unheld, Language language);
Text AlreadyShiftJisMessage(std::string_view file, Language language);
Text WrittenMessage(std::string_view file, std::string_view copy, DetectedEncoding encoding,
                    Language language);
Text CopyExistsMessage(std::string_view copy, Language language);
Text CannotWriteMessage(std::string_view copy, Language language);

}  // namespace orvel::check

#endif  // ORVEL_TOOLS_ORVEL_CHECK_CONVERT_H_
