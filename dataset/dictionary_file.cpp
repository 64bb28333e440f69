#include "dataset/dictionary_file.h"

#include <algorithm>
#include <functional>
#include <utility>

#include "common/run_error.h"
#include "platform/platform.h"

namespace orvel {

namespace {

constexpr std::string_view kLineBreak = "\r\n";

// True when every line of `contents` already ends with CR LF and no zero
// byte cuts it short: the contents are then the dictionary text as they are.
bool IsDictionaryText(std::string_view contents) {
  if (!contents.empty() && !contents.ends_with(kLineBreak)) return false;
  for (std::size_t i = 0; i < contents.size(); ++i) {
    const char byte = contents[i];
    if (byte == '\0') return false;
    if (byte == '\r') {
      if (i + 1 >= contents.size() || contents[i + 1] != '\n') return false;
      ++i;
    } else if (byte == '\n') {
      return false;
    }
  }
  return true;
}

}  // namespace

// A dictionary of some megabytes is read again for every code, so this takes
// one pass, and none beyond the check when the file is written that way.
Text DictionaryText(std::string contents) {
  if (IsDictionaryText(contents)) return contents;
  std::string_view rest = contents;
  const std::size_t zero = rest.find('\0');
  if (zero != kNotFound) rest = rest.substr(0, zero);
  Text text;
  text.reserve(rest.size() + 2);
  while (!rest.empty()) {
    const std::size_t line_end = rest.find_first_of("\r\n");
    if (line_end == kNotFound) {
      text.append(rest);
      text.append(kLineBreak);
      break;
    }
    text.append(rest.substr(0, line_end));
    text.append(kLineBreak);
    const bool crlf = rest[line_end] == '\r' && line_end + 1 < rest.size() &&
                      rest[line_end + 1] == '\n';
    rest.remove_prefix(line_end + (crlf ? 2 : 1));
  }
  return text;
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

// Skips ahead by the key's length where it can: the text may be long and is
// full of "|".
std::size_t FindDictionaryKey(std::string_view dictionary_text, std::string_view key) {
  if (key.empty()) return dictionary_text.empty() ? kNotFound : 0;
  const auto found = std::search(
      dictionary_text.begin(), dictionary_text.end(),
      std::boyer_moore_horspool_searcher(key.begin(), key.end()));
  return found == dictionary_text.end()
             ? kNotFound
             : static_cast<std::size_t>(found - dictionary_text.begin());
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
