// The three dictionaries of a work folder and their file names.
#ifndef ORVEL_TOOLS_ORVEL_CHECK_DICTIONARY_KIND_H_
#define ORVEL_TOOLS_ORVEL_CHECK_DICTIONARY_KIND_H_

#include <optional>
#include <string_view>

namespace orvel::check {

enum class DictionaryKind { kAuthor, kPublisher, kLabel };

inline constexpr DictionaryKind kDictionaryKinds[] = {
    DictionaryKind::kAuthor, DictionaryKind::kPublisher, DictionaryKind::kLabel};

// "AuthDB.dat", "PubDB.dat", "LabelsDB.dat".
std::string_view FileName(DictionaryKind kind);
// The kind of a file by its name (the last path component, any case).
std::optional<DictionaryKind> KindOfFile(std::string_view path);

}  // namespace orvel::check

#endif  // ORVEL_TOOLS_ORVEL_CHECK_DICTIONARY_KIND_H_
