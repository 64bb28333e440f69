/*
 * Turns full-width digits and Latin letters into ASCII and copies every other character unchanged;
 * a zero byte ends the result.
 */
#include "text/text_helpers.h"

namespace orvel {

Text FullWidthAlnumToAscii(std::string_view text) {
  Text result;
  result.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    unsigned char byte = static_cast<unsigned char>(text[i]);
    if (byte == 0) break;
    if (!IsLeadByte(byte)) {
      result.push_back(static_cast<char>(byte));
      continue;
    }
    if (i + 1 >= text.size()) {  // a lead byte with no second byte is kept
      result.push_back(static_cast<char>(byte));
      break;
    }
    unsigned char trail = static_cast<unsigned char>(text[i + 1]);
    ++i;
    // Digits and capitals sit 0x1F above their ASCII values: 0x82 0x4F gives 0x30 ("0") and 0x82
    // 0x60 gives 0x41 ("A").
    if (byte == 0x82 && trail >= 0x4F && trail <= 0x79) {
      result.push_back(static_cast<char>(trail - 0x1F));
    } else if (byte == 0x82 && trail >= 0x81 && trail <= 0x9A) {
      // Small letters sit 0x20 above theirs: 0x82 0x81 gives 0x61 ("a").
      result.push_back(static_cast<char>(trail - 0x20));
    } else {
      result.push_back(static_cast<char>(byte));
      result.push_back(static_cast<char>(trail));
    }
  }
  return result;
}

}  // namespace orvel
