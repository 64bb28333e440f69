// The dictionary files of the work folder ("AuthDB.dat", "PubDB.dat",
// "LabelsDB.dat"), read one way for all three: the dictionary text, in which
// every line of the file is followed by CR LF, searched byte by byte for a
// "|"-enclosed key.
#ifndef ORVEL_DATASET_DICTIONARY_FILE_H_
#define ORVEL_DATASET_DICTIONARY_FILE_H_

#include <optional>
#include <string>
#include <string_view>

#include "text/text.h"

namespace orvel {

class Platform;

// The dictionary text of a file's bytes: its lines (split at CR LF, a lone
// CR or a lone LF; a zero byte ends the text), each followed by CR LF.
Text DictionaryText(std::string contents);

// Replaces `*text` by the dictionary text of the file at `path`, reusing its
// buffer; false and empty when the file is missing. A file that exists but
// cannot be read raises a RunError.
bool LoadDictionaryText(Platform& platform, const std::string& path, Text* text);

// The search every look-up uses: the first occurrence of `key` (byte search,
// anywhere in a line, also across a line break); kNotFound.
std::size_t FindDictionaryKey(std::string_view dictionary_text, std::string_view key);

// What follows the first occurrence of `key` up to the end of its line,
// untrimmed; std::nullopt when the key is absent.
std::optional<Text> DictionaryValue(std::string_view dictionary_text,
                                    std::string_view key);

}  // namespace orvel

#endif  // ORVEL_DATASET_DICTIONARY_FILE_H_
