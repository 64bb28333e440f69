/*
 * Holds the label dictionary for the run; it is reloaded for each code. NormalizeLabel builds its
 * key from the publisher field as the record holds it and the dictionary form of the label field.
 * The label therefore matches only once the publisher field is final. A found value replaces the
 * label.
 */
#include "dataset/label_dictionary.h"

#include "common/book_record.h"
#include "common/record_observer.h"
#include "dataset/dictionary_file.h"
#include "dataset/dictionary_form.h"

namespace orvel {

namespace {

// Loaded for every code, read after that code's page; it stays until the
// next load.
Text& LabelDictionary() {
  static Text* const text = new Text();
  return *text;
}

}  // namespace

void LoadLabelDictionary(Platform& platform, const Text& work_folder) {
  LoadDictionaryText(platform, work_folder + "LabelsDB.dat", &LabelDictionary());
}

Text LabelKey(std::string_view publisher, std::string_view label) {
  return "|" + Text(publisher) + "|" + DictionaryForm(label) + "|";
}

std::optional<Text> LookUpLabel(std::string_view dictionary_text, std::string_view publisher,
                                std::string_view label) {
  return DictionaryValue(dictionary_text, LabelKey(publisher, label));
}

void NormalizeLabel(RecordObserver* observer) {
  const Text& dictionary = LabelDictionary();
  const Text& publisher = BaseField(Field::kPublisher);
  Text& label = BaseField(Field::kLabel);
  if (observer != nullptr) {
    const Text key = LabelKey(publisher, label);
    // The position is searched separately for the report. An empty dictionary reports not found
    // without a search.
    observer->LookedUp(
        {.file = DictionaryFile::kLabel,
         .text = dictionary,
         .key = key,
         .found = dictionary.empty() ? kNotFound : FindDictionaryKey(dictionary, key),
         .name = label,
         .publisher = publisher});
  }
  if (dictionary.empty()) return;
  // The value is the rest of the key's line, untrimmed. For "|P|L|Label X" it is "Label X".
  if (std::optional<Text> found = LookUpLabel(dictionary, publisher, label)) label = *found;
}

}  // namespace orvel
