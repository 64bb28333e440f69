// Who watches one code's book record being built: told when each step of the
// look-up begins and ends (a step of the run, one rule of the item page, one
// dictionary look-up) and what each dictionary search found. It reads the
// record and never writes it. The caller owns the observer and hands it down
// explicitly; a null observer costs a pointer test. An observer never throws
// and never changes what the look-up does.
#ifndef ORVEL_COMMON_RECORD_OBSERVER_H_
#define ORVEL_COMMON_RECORD_OBSERVER_H_

#include <cstddef>
#include <string_view>

#include "text/text.h"

namespace orvel {

// What a step is.
enum class StepKind {
  kCode,             // the code list's entry into field 1
  kCombinedCode,     // an 18- or 26-character combined code cut up
  kPublisherLookUp,  // LookUpPublisher
  kSearchResult,     // the first result's link of the search page into field 17
  kPageRule,         // one rule of the item page's rule table on one line
  kAuthorLookUp,     // one contributor through the author dictionary, stored
  kFinishNotes,      // field 36 finished after the last page line
  kPrivateStep,      // ApplyPrivateStep
  kLabelLookUp,      // NormalizeLabel
  kVolumeDigits,     // field 5 reduced to its digits
  kSettingsDefault,  // one default of Setting.ini into an empty field
  kOutputForm,       // the half-width forms that BaseToLine gives fields 3, 7 and 9
};

struct RecordStep {
  StepKind kind;
  // kPageRule: the rule's number in the table (from 1) and its name;
  // kSettingsDefault: the key of Setting.ini.
  int rule = 0;
  std::string_view name = {};
  // kPageRule: the page lines the rule read, numbered from 1 as the page
  // stands after its conversion.
  std::size_t first_line = 0;
  std::size_t last_line = 0;
};

enum class DictionaryFile { kAuthor, kPublisher, kLabel };

// "AuthDB.dat", "PubDB.dat", "LabelsDB.dat".
std::string_view FileNameOf(DictionaryFile file);

// One search of a dictionary text.
struct DictionaryLookUp {
  DictionaryFile file;
  std::string_view text;  // the dictionary text searched (lines joined with CR LF)
  // The "|"-enclosed key searched for; the publisher look-up, which tries
  // several, gives the one it found (empty when it found none).
  std::string_view key;
  std::size_t found = kNotFound;  // where `key` stands in `text`
  // What was looked up: the contributor's name as the classifier left it,
  // the code of field 1, or the label as the page gave it.
  std::string_view name;
  // The label look-up: the publisher field that the key holds.
  std::string_view publisher = {};
};

class RecordObserver {
 public:
  virtual ~RecordObserver() = default;

  // A step begins: the record is as the step finds it. Steps nest: a
  // contributor's look-up is inside the rule that read the contributor line.
  virtual void StepBegins(const RecordStep& step) = 0;
  // The innermost step that began has ended.
  virtual void StepEnds() = 0;
  // A dictionary was searched, inside the step that uses what it gave.
  virtual void LookedUp(const DictionaryLookUp& look_up) = 0;
};

// Tells `observer`, when there is one, of `step` for as long as it lives.
class ObservedStep {
 public:
  ObservedStep(RecordObserver* observer, const RecordStep& step) : observer_(observer) {
    if (observer_ != nullptr) observer_->StepBegins(step);
  }
  ~ObservedStep() {
    if (observer_ != nullptr) observer_->StepEnds();
  }
  ObservedStep(const ObservedStep&) = delete;
  ObservedStep& operator=(const ObservedStep&) = delete;

 private:
  RecordObserver* observer_;
};

// Runs `body` as one step.
template <typename Body>
void Observed(RecordObserver* observer, const RecordStep& step, Body body) {
  ObservedStep observed(observer, step);
  body();
}

// Tells each of two observers what the other is told, first `first`.
class ObserverPair : public RecordObserver {
 public:
  ObserverPair(RecordObserver& first, RecordObserver& second) : first_(first), second_(second) {}
  void StepBegins(const RecordStep& step) override {
    first_.StepBegins(step);
    second_.StepBegins(step);
  }
  void StepEnds() override {
    first_.StepEnds();
    second_.StepEnds();
  }
  void LookedUp(const DictionaryLookUp& look_up) override {
    first_.LookedUp(look_up);
    second_.LookedUp(look_up);
  }

 private:
  RecordObserver& first_;
  RecordObserver& second_;
};

}  // namespace orvel

#endif  // ORVEL_COMMON_RECORD_OBSERVER_H_
