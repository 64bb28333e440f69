/*
 * Builds the text pieces that messages use to show Shift-JIS values to a person: Visible spells
 * out each byte that would not print, and Quote and QuoteJapanese wrap its result in English or
 * Japanese quotation marks by joining the pieces with Cat.
 */
#include "text/message_text.h"

#include <cstdio>

namespace orvel {

Text Cat(std::initializer_list<std::string_view> pieces) {
  Text joined;
  for (std::string_view piece : pieces) joined.append(piece);
  return joined;
}

Text Visible(std::string_view text) {
  Text shown;
  shown.reserve(text.size());
  // "<xNN>" takes five bytes and the terminating zero a sixth, so eight bytes always hold it.
  auto hex = [&shown](unsigned char byte) {
    char name[8];
    std::snprintf(name, sizeof(name), "<x%02X>", byte);
    shown += name;
  };
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (IsLeadByte(byte)) {
      // A lead byte is copied with its partner only when a valid trail byte follows; otherwise it
      // is shown as <xNN> and the next byte is looked at on its own, so "A" followed by 0x81 and
      // 0x0D comes out as A<x81><CR>.
      if (i + 1 < text.size() && IsTrailByte(static_cast<unsigned char>(text[i + 1]))) {
        shown.append(text.substr(i, 2));
        i += 2;
      } else {
        hex(byte);
        ++i;
      }
      continue;
    }
    if (byte == '\r') {
      shown += "<CR>";
    } else if (byte == '\n') {
      shown += "<LF>";
    } else if (byte == '\t') {
      shown += "<TAB>";
    } else if (byte < 0x20 || byte == 0x7F || byte == 0x80 || byte == 0xA0 || byte >= 0xFD) {
      hex(byte);
    } else {
      shown.push_back(static_cast<char>(byte));
    }
    ++i;
  }
  return shown;
}

Text Quote(std::string_view value) { return Cat({"\"", Visible(value), "\""}); }

// Both quote marks pass through the Shift-JIS literal, so the whole result stays Shift-JIS.
Text QuoteJapanese(std::string_view value) { return Cat({"「"_sj, Visible(value), "」"_sj}); }

}  // namespace orvel
