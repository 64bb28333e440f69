#include "dataset/dictionary_file.h"

#include <utility>

#include "common/run_error.h"
#include "platform/platform.h"

namespace orvel {

namespace {

constexpr std::string_view kLineBreak = "\r\n";

}  // namespace

// A dictionary of some megabytes is read again for every code: a file whose
// lines all end with CR LF, as the dictionaries are written, costs one check
// and is its own dictionary text.
Text DictionaryText(std::string contents) {
  if (IsJoinedLines(contents)) return contents;
  return JoinedLines(contents);
}

bool LoadDictionaryText(Platform& platform, const std::string& path, Text* text) {
  std::string contents = std::move(*text);
  contents.clear();
  text->clear();
  if (!platform.FileExists(path)) return false;
  if (!platform.ReadWholeFile(path, &contents)) ThrowUnreadable(path);
  *text = DictionaryText(std::move(contents));
  return true;
}

// A dictionary text is long and full of "|".
std::size_t FindDictionaryKey(std::string_view dictionary_text, std::string_view key) {
  if (key.empty()) return dictionary_text.empty() ? kNotFound : 0;
  return FindBytesInLongText(dictionary_text, key);
}

std::optional<Text> DictionaryValue(std::string_view dictionary_text,
                                    std::string_view key) {
  if (key.empty()) return Text();
  const std::size_t found = FindDictionaryKey(dictionary_text, key);
  if (found == kNotFound) return std::nullopt;
  const std::string_view rest = dictionary_text.substr(found + key.size());
  return Text(rest.substr(0, rest.find(kLineBreak)));
}

}  // namespace orvel
