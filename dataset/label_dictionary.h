// The label dictionary "LabelsDB.dat": the label (field 14) to store for the
// publisher and the label that the page gave.
#ifndef ORVEL_DATASET_LABEL_DICTIONARY_H_
#define ORVEL_DATASET_LABEL_DICTIONARY_H_

#include <optional>
#include <string_view>

#include "text/text.h"

namespace orvel {

class Platform;
class RecordObserver;

// Replaces the label dictionary by the lines of "LabelsDB.dat" of the work
// folder (no lines when the file is missing). A file that exists but cannot
// be read raises a RunError and leaves the dictionary empty.
void LoadLabelDictionary(Platform& platform, const Text& work_folder);

// The label field := the value of "|publisher|dictionary form of the label|"
// in the label dictionary; unchanged when the key is absent. `observer` is
// told of the look-up, also when the dictionary has no lines.
void NormalizeLabel(RecordObserver* observer = nullptr);

// The key that NormalizeLabel looks for: the publisher as the record holds
// it, the label in its dictionary form.
Text LabelKey(std::string_view publisher, std::string_view label);

// The label that a dictionary text gives for the publisher and the page's
// label; std::nullopt when it has none.
std::optional<Text> LookUpLabel(std::string_view dictionary_text, std::string_view publisher,
                                std::string_view label);

}  // namespace orvel

#endif  // ORVEL_DATASET_LABEL_DICTIONARY_H_
