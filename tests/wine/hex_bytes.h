// Bytes as the Wine comparison programs print them in a mismatch.
#ifndef ORVEL_TESTS_WINE_HEX_BYTES_H_
#define ORVEL_TESTS_WINE_HEX_BYTES_H_

#include <cstdio>
#include <string>
#include <string_view>

namespace orvel::testing_support {

// "82 A0 41"; "(empty)" for no bytes.
inline std::string Hex(std::string_view bytes) {
  std::string text;
  char part[4];
  for (char byte : bytes) {
    std::snprintf(part, sizeof(part), "%s%02X", text.empty() ? "" : " ",
                  static_cast<unsigned char>(byte));
    text += part;
  }
  return text.empty() ? "(empty)" : text;
}

}  // namespace orvel::testing_support

#endif  // ORVEL_TESTS_WINE_HEX_BYTES_H_
