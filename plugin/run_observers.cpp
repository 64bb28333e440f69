/*
 * Gives each code of a run its observers and writes out what they gathered. BeginCode makes a
 * fresh unmatched observer, explainer, or both, depending on which output paths are configured. It
 * returns a single observer: both_ when both are made, null when neither is. EndCode adds a code
 * that gave a line to the run's unmatched totals and appends its explanation. EndRun writes the
 * unmatched file once, checked against the dictionaries as they read at that moment.
 */
#include "plugin/run_observers.h"

#include "common/book_record.h"
#include "dataset/dictionary_file.h"
#include "platform/platform.h"
#include "plugin/plugin_settings.h"

namespace orvel {

namespace {

std::string ConfiguredPath(const std::string& configured, const Text& work_folder) {
  // An empty setting stays empty, which leaves that output off.
  return configured.empty() ? std::string() : PathInWorkFolder(configured, work_folder);
}

// The file is rewritten by every run, so it may never be named like a
// dictionary (in any case, as Windows names files): that would replace the
// person's own lines.
bool NamesADictionary(std::string_view path) {
  // Only the last part of the path counts, after either kind of slash, so "sub\AuthDB.DAT" is
  // caught.
  const std::size_t separator = path.find_last_of("/\\");
  std::string name(separator == std::string_view::npos ? path : path.substr(separator + 1));
  for (char& c : name) {
    // Lowers ASCII letters only, making the comparison case-insensitive.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return name == "authdb.dat" || name == "pubdb.dat" || name == "labelsdb.dat";
}

std::string UnmatchedPath(const std::string& configured, const Text& work_folder) {
  std::string path = ConfiguredPath(configured, work_folder);
  // A path that names a dictionary becomes empty, turning the unmatched file off for the whole
  // run.
  return NamesADictionary(path) ? std::string() : path;
}

}  // namespace

RunObservers::RunObservers(Platform& platform, const PluginSettings& settings,
                           const Text& work_folder)
    : platform_(platform),
      work_folder_(work_folder),
      unmatched_path_(UnmatchedPath(settings.unmatched_file, work_folder)),
      explain_path_(ConfiguredPath(settings.explain_file, work_folder)) {}

RecordObserver* RunObservers::BeginCode() {
  // both_ is reset first, before the two observers it was built from.
  both_.reset();
  code_unmatched_.reset();
  code_explainer_.reset();
  if (!unmatched_path_.empty()) code_unmatched_.emplace();
  if (!explain_path_.empty()) code_explainer_.emplace();
  // With both outputs on, the look-up is handed the single combined observer.
  if (code_unmatched_ && code_explainer_) return &both_.emplace(*code_unmatched_, *code_explainer_);
  if (code_unmatched_) return &*code_unmatched_;
  if (code_explainer_) return &*code_explainer_;
  return nullptr;
}

void RunObservers::EndCode(bool gave_line, CodeOutcome* outcome) noexcept {
  // A code that gave no line adds nothing to the totals or the explanation file.
  if (!gave_line) return;
  try {
    if (code_unmatched_) {
      // The code's publisher field goes to AddCode, and the result is kept in the code's outcome.
      outcome->unmatched_keys = unmatched_.AddCode(*code_unmatched_, BaseField(Field::kPublisher));
    }
    if (code_explainer_) {
      // Codes are told apart by an empty line.
      Text text = explained_any_ ? Text("\r\n") : Text();
      for (const Text& line : ExplanationLines(ExplainRecord(*code_explainer_))) {
        text += line + "\r\n";
      }
      // Appending keeps the text of earlier codes; any failure is swallowed by the catch below.
      platform_.AppendToFile(explain_path_, text);
      explained_any_ = true;
    }
  } catch (...) {
  }
}

void RunObservers::EndRun() noexcept {
  if (unmatched_path_.empty()) return;
  try {
    DictionaryTexts dictionaries;
    const DictionaryFile files[] = {DictionaryFile::kAuthor, DictionaryFile::kPublisher,
                                    DictionaryFile::kLabel};
    for (DictionaryFile file : files) {
      try {
        // Read at the end of the run, from the work folder, so edits made during the run are seen.
        LoadDictionaryText(platform_, work_folder_ + Text(FileNameOf(file)),
                           &dictionaries[static_cast<std::size_t>(file)]);
      } catch (...) {
        // One that cannot be read now is taken as empty.
      }
    }
    // The whole file is rewritten once per run, from the totals gathered by EndCode.
    platform_.WriteWholeFile(unmatched_path_, unmatched_.FileText(dictionaries));
  } catch (...) {
  }
}

}  // namespace orvel
