// The names that the dictionaries lacked in a run ("Unmatched" of section
// "Log" in orvel.ini): every key that a look-up searched for and did not
// find, written as the dictionary line that lets the next run's look-up find
// it. The batch run watches each code's look-ups with an UnmatchedOfCode and
// keeps its keys in the run's UnmatchedNames only when the code gave a line.
#ifndef ORVEL_PLUGIN_UNMATCHED_NAMES_H_
#define ORVEL_PLUGIN_UNMATCHED_NAMES_H_

#include <array>
#include <cstddef>
#include <string_view>
#include <vector>

#include "common/record_observer.h"
#include "plugin/code_outcome.h"
#include "text/text.h"

namespace orvel {

// A name that a look-up did not find, and what its line is made of.
struct UnmatchedName {
  UnmatchedKey key;
  Text name;  // as the store wrote it: the contributor, the page's publisher, the label
  Text code;  // the publisher look-up: the code it took its publisher codes from
};

// The keys that one code's look-ups did not find, in the order they came.
// The publisher's key is the code that group 4's ranges give the ISBN
// (PublisherCodeOfRange), its name still to come from the page.
class UnmatchedOfCode : public RecordObserver {
 public:
  void StepBegins(const RecordStep&) override {}
  void StepEnds() override {}
  void LookedUp(const DictionaryLookUp& look_up) override;

  const std::vector<UnmatchedName>& names() const { return names_; }

 private:
  std::vector<UnmatchedName> names_;
};

// The dictionary texts (DictionaryText) of a work folder as they stand when
// the file is written, by DictionaryFile.
using DictionaryTexts = std::array<Text, 3>;

class UnmatchedNames {
 public:
  // Keeps the names of a code that gave its line; `page_publisher` is the
  // publisher field as the code's record holds it. Answers the code's keys,
  // each once.
  std::vector<UnmatchedKey> AddCode(const UnmatchedOfCode& code, std::string_view page_publisher);

  // The file, Shift-JIS with CR LF: a heading line per dictionary with the
  // lines of its keys in the order they first came, and a last line counting
  // the lines left out. A line is left out when a value or a key holds "|" or
  // a line break, or when appended to `dictionaries` it would not be the
  // place where the look-up finds its key.
  Text FileText(const DictionaryTexts& dictionaries) const;

 private:
  std::array<std::vector<UnmatchedName>, 3> sections_;
};

// The keys as the outcome log names them: "AuthDB.dat |ｷﾘｼﾏｱｵ|; PubDB.dat
// |909876|" (Shift-JIS).
Text UnmatchedKeysText(const std::vector<UnmatchedKey>& keys);

}  // namespace orvel

#endif  // ORVEL_PLUGIN_UNMATCHED_NAMES_H_
