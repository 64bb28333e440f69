// What a run watches its codes' look-ups for, as the settings ask: the names
// the dictionaries lacked ("Unmatched" of section "Log") and each code's
// explanation (ORVEL_EXPLAIN, which korvane.exe --explain sets). The batch
// run hands BeginCode's observer to LookUpRecord and tells EndCode how the
// code ended; with neither setting it watches nothing and writes nothing.
#ifndef ORVEL_PLUGIN_RUN_OBSERVERS_H_
#define ORVEL_PLUGIN_RUN_OBSERVERS_H_

#include <optional>
#include <string>

#include "common/record_observer.h"
#include "plugin/code_outcome.h"
#include "plugin/record_explanation.h"
#include "plugin/unmatched_names.h"
#include "text/text.h"

namespace orvel {

class Platform;
struct PluginSettings;

class RunObservers {
 public:
  RunObservers(Platform& platform, const PluginSettings& settings, const Text& work_folder);

  // The observer of the next code's look-up; null when nothing is watched.
  RecordObserver* BeginCode();
  // After the code's look-up, the record as it left it: with a line, its
  // unmatched keys go to `outcome` and its explanation to the file.
  void EndCode(bool gave_line, CodeOutcome* outcome) noexcept;
  // Writes the Unmatched file, replacing the last run's. Never throws; a file
  // that cannot be written changes nothing of the run.
  void EndRun() noexcept;

 private:
  Platform& platform_;
  const Text work_folder_;
  const std::string unmatched_path_;  // empty: off
  const std::string explain_path_;    // empty: off
  UnmatchedNames unmatched_;
  // The code's own observers.
  std::optional<UnmatchedOfCode> code_unmatched_;
  std::optional<RecordExplainer> code_explainer_;
  std::optional<ObserverPair> both_;
  bool explained_any_ = false;
};

}  // namespace orvel

#endif  // ORVEL_PLUGIN_RUN_OBSERVERS_H_
