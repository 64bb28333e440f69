// Why each column of a code's output line holds what it holds: an observer
// of the code's look-up that compares the record before and after every step
// and keeps, for each field, the steps and dictionary lines that changed it,
// in order. What a run does is what it explains: it is the same look-up, with
// this observer handed to it.
#ifndef ORVEL_PLUGIN_RECORD_EXPLANATION_H_
#define ORVEL_PLUGIN_RECORD_EXPLANATION_H_

#include <array>
#include <cstddef>
#include <optional>
#include <vector>

#include "common/book_record.h"
#include "common/record_observer.h"
#include "text/text.h"

namespace orvel {

// One source of a field's value: a step of the look-up, or the dictionary
// line that a look-up found.
struct FieldSource {
  StepKind step = StepKind::kCode;
  int rule = 0;                // kPageRule
  Text name;                   // kPageRule: the rule's; kSettingsDefault: the key
  std::size_t first_line = 0;  // kPageRule: page lines, from 1
  std::size_t last_line = 0;
  std::optional<DictionaryFile> file;  // a dictionary line: its file...
  std::size_t line = 0;                // ...and its line, from 1
  bool operator==(const FieldSource&) const = default;
};

class RecordExplainer : public RecordObserver {
 public:
  void StepBegins(const RecordStep& step) override;
  void StepEnds() override;
  void LookedUp(const DictionaryLookUp& look_up) override;

  // The sources of field `number` (1 to 66), in the order they acted. A step
  // that empties a field drops what came before it.
  const std::vector<FieldSource>& SourcesOf(int number) const { return sources_.at(number - 1); }

 private:
  struct Frame {
    RecordStep step;
    std::array<Text, TBase::kFieldCount> before;
    std::vector<FieldSource> found;  // dictionary lines found in this step
  };
  std::vector<Frame> frames_;
  std::array<std::vector<FieldSource>, TBase::kFieldCount> sources_;
};

// One column of the explanation.
struct ExplainedColumn {
  int number = 0;  // 1 to 68
  std::string_view name;
  Text value;  // the column's item, before its quotes
  std::vector<FieldSource> sources;
};

// Every non-empty column of the current record (the record that the
// explained look-up left), with its sources.
std::vector<ExplainedColumn> ExplainRecord(const RecordExplainer& explainer);

// The explanation's lines (Shift-JIS, without line ends): number, name,
// value and sources, separated by tabs; a tab in a value is shown as a space.
TextList ExplanationLines(const std::vector<ExplainedColumn>& columns);

// A source in words: "page rule 4 (label), line 21", "AuthDB.dat line 3".
Text SourceWords(const FieldSource& source);

}  // namespace orvel

#endif  // ORVEL_PLUGIN_RECORD_EXPLANATION_H_
