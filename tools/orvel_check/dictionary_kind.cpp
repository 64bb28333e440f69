/*
 * Maps each dictionary kind to its file name and back; KindOfFile compares only the last path
 * component, ignoring ASCII case.
 */
#include "tools/orvel_check/dictionary_kind.h"

#include <algorithm>
#include <cctype>

namespace orvel::check {

std::string_view FileName(DictionaryKind kind) {
  switch (kind) {
    case DictionaryKind::kAuthor:
      return "AuthDB.dat";
    case DictionaryKind::kPublisher:
      return "PubDB.dat";
    case DictionaryKind::kLabel:
      return "LabelsDB.dat";
  }
  // Reached only by a value outside the three kinds.
  return "";
}

std::optional<DictionaryKind> KindOfFile(std::string_view path) {
  // Both "/" and "\\" end a directory, so "work\\sub/authdb.DAT" is cut to "authdb.DAT", which
  // matches kAuthor.
  const std::size_t slash = path.find_last_of("/\\");
  if (slash != std::string_view::npos) path.remove_prefix(slash + 1);
  for (DictionaryKind kind : kDictionaryKinds) {
    const std::string_view name = FileName(kind);
    if (name.size() == path.size() &&
        std::equal(name.begin(), name.end(), path.begin(), [](char a, char b) {
          return std::tolower(static_cast<unsigned char>(a)) ==
                 std::tolower(static_cast<unsigned char>(b));
        })) {
      return kind;
    }
  }
  return std::nullopt;
}

}  // namespace orvel::check
