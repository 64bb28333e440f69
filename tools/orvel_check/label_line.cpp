// The label dictionary's lines: the look-up searches for "|" publisher "|"
// label key "|", the publisher as the record's field holds it.
#include <optional>

#include "dataset/dictionary_file.h"
#include "dataset/label_dictionary.h"
#include "text/text.h"
#include "tools/orvel_check/entry_rules.h"
#include "tools/orvel_check/line_rules.h"

namespace orvel::check {

void CheckLabelLine(CheckedDictionary& dictionary, const Line& line, const LineCells& split) {
  const std::vector<std::size_t>& separators = split.separators;
  if (!CheckKeyClosed(dictionary, line, separators, 2)) return;
  const std::string_view publisher = split.cells[0];
  const std::string_view label_key = split.cells[1];
  const std::string_view value = line.text.substr(separators[2] + 1);
  const std::size_t own = line.offset + separators.front();
  if (CheckKeyForm(dictionary, line, label_key, true)) {
    // The label key is its own dictionary form: LabelKey gives this line's
    // key, and the look-up searches for it.
    const Text key = LabelKey(publisher, label_key);
    const std::size_t found =
        dictionary.MayStandEarlier(key, own) ? FindDictionaryKey(dictionary.text(), key) : own;
    if (found < own) {
      const Text label = LookUpLabel(dictionary.text(), publisher, label_key).value_or("");
      AddShadowed(dictionary, line, key, found,
                  {.dictionary = DictionaryKind::kLabel, .name = label});
    }
  }
  CheckValue(dictionary, line, 1, value);
}

}  // namespace orvel::check
