// The columns of an output line, for the tests that read lines back.
#ifndef ORVEL_TESTS_UNIT_OUTPUT_COLUMNS_H_
#define ORVEL_TESTS_UNIT_OUTPUT_COLUMNS_H_

#include <string>
#include <vector>

namespace orvel::testing_support {

// Splits an output line at the commas outside quotes.
inline std::vector<std::string> Columns(const std::string& line) {
  std::vector<std::string> columns(1);
  bool quoted = false;
  for (char c : line) {
    if (c == '"') quoted = !quoted;
    if (c == ',' && !quoted) {
      columns.emplace_back();
    } else {
      columns.back().push_back(c);
    }
  }
  return columns;
}

}  // namespace orvel::testing_support

#endif  // ORVEL_TESTS_UNIT_OUTPUT_COLUMNS_H_
