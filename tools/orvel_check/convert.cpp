/*
 * Makes a code page 932 copy of a Unicode dictionary and words the messages about it.
 * ConvertToShiftJis decodes the whole file with DecodeUnicode and passes each code point to the
 * caller's encoder. Where the encoder returns nothing it writes "?" and records that character's
 * line. Each message function builds Japanese (Shift-JIS literals) or English text, and
 * WrittenMessage names the source encoding through EncodingName.
 */
#include "tools/orvel_check/convert.h"

#include "text/message_text.h"

namespace orvel::check {

namespace {

// Shift-JIS, and any value the switch does not name, falls through to the last return.
std::string_view EncodingName(DetectedEncoding encoding) {
  switch (encoding.encoding) {
    case Encoding::kUtf8:
      return "UTF-8";
    case Encoding::kUtf16LittleEndian:
      return "UTF-16LE";
    case Encoding::kUtf16BigEndian:
      return "UTF-16BE";
    case Encoding::kShiftJis:
      break;
  }
  return "Shift-JIS";
}

}  // namespace

Conversion ConvertToShiftJis(std::string_view contents, DetectedEncoding encoding,
                             const CodePage932Encoder& encode) {
  Conversion conversion;
  const std::u32string text = DecodeUnicode(contents, encoding);
  // Two bytes per code point is only a starting capacity; the string grows if more is needed.
  conversion.bytes.reserve(text.size() * 2);
  std::size_t line = 1;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char32_t code_point = text[i];
    if (std::optional<std::string> bytes = encode(code_point)) {
      conversion.bytes += *bytes;
    } else {
      // The character is recorded with the current line, before its own line break, if it is one,
      // is counted below.
      conversion.bytes += '?';
      conversion.unheld.push_back(UnheldCharacter{line, code_point});
    }
    if (code_point == U'\n' ||
        (code_point == U'\r' && (i + 1 >= text.size() || text[i + 1] != U'\n'))) {
      ++line;
    }
  }
  return conversion;
}

// Shown as "file:line: U+XXXX ..." in either language.
Text UnheldMessage(std::string_view file, const UnheldCharacter& unheld, Language language) {
  const std::string location = Cat({file, ":", std::to_string(unheld.line), ": "});
  const std::string name = CodePointName(unheld.code_point);
  if (language == Language::kJapanese) {
    return Cat({location, name, " はコードページ932にない文字です。複製では「?」になります"_sj});
  }
  return Cat({location, name, " cannot be held by code page 932; the copy has \"?\" in its place"});
}

Text AlreadyShiftJisMessage(std::string_view file, Language language) {
  if (language == Language::kJapanese) {
    return Cat({file, ": すでにShift-JISです。変換しません"_sj});
  }
  return Cat({file, ": already Shift-JIS; nothing to convert"});
}

Text WrittenMessage(std::string_view file, std::string_view copy, DetectedEncoding encoding,
                    Language language) {
  if (language == Language::kJapanese) {
    return Cat({file, ": "_sj, EncodingName(encoding), "から変換して "_sj, copy,
                " を書きました。確認してから元のファイルと置き換えてください"_sj});
  }
  return Cat({file, ": converted from ", EncodingName(encoding), " and wrote ", copy,
              "; check it, then put it in the original's place"});
}

Text CopyExistsMessage(std::string_view copy, Language language) {
  if (language == Language::kJapanese) {
    return Cat({copy, " がすでにあるため、上書きしません"_sj});
  }
  return Cat({copy, " already exists; it is not overwritten"});
}

Text CannotWriteMessage(std::string_view copy, Language language) {
  if (language == Language::kJapanese) return Cat({copy, " を書けません"_sj});
  return Cat({"cannot write ", copy});
}

}  // namespace orvel::check
