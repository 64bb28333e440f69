#include "plugin/unmatched_names.h"

#include <algorithm>
#include <optional>
#include <string>

#include "dataset/dictionary_file.h"
#include "dataset/dictionary_form.h"
#include "dataset/publisher_dictionary.h"
#include "text/text_helpers.h"

namespace orvel {

namespace {

constexpr std::string_view kLineBreak = "\r\n";
constexpr std::string_view kIdeographicSpace = "　"_sj;
constexpr DictionaryFile kFiles[] = {DictionaryFile::kAuthor, DictionaryFile::kPublisher,
                                     DictionaryFile::kLabel};

std::size_t IndexOf(DictionaryFile file) { return static_cast<std::size_t>(file); }

// The look-ups take a value as it stands, so one to paste has no blanks
// around it: bytes up to the space, and ideographic spaces.
Text TrimmedValue(std::string_view value) {
  Text trimmed = Trim(value);
  while (true) {
    if (trimmed.starts_with(kIdeographicSpace)) {
      trimmed = Trim(std::string_view(trimmed).substr(kIdeographicSpace.size()));
    } else if (trimmed.ends_with(kIdeographicSpace) &&
               CharacterBoundaryAtOrBefore(trimmed, trimmed.size() - kIdeographicSpace.size()) ==
                   trimmed.size() - kIdeographicSpace.size()) {
      trimmed =
          Trim(std::string_view(trimmed).substr(0, trimmed.size() - kIdeographicSpace.size()));
    } else {
      return trimmed;
    }
  }
}

// The dictionary line of a name: its key, the trimmed name, and for
// AuthDB.dat the three cells after it, empty, and the "|" that ends the line.
Text LineOf(const UnmatchedName& name) {
  Text line = name.key.key + TrimmedValue(name.name);
  if (name.key.file == DictionaryFile::kAuthor) line += "|||";
  return line;
}

// How many "|" a line of each dictionary has: a key or a value holding one
// would shift the cells the look-up reads.
std::size_t SeparatorsOf(DictionaryFile file) {
  switch (file) {
    case DictionaryFile::kAuthor:
      return 5;
    case DictionaryFile::kPublisher:
      return 2;
    case DictionaryFile::kLabel:
      return 3;
  }
  return 0;
}

bool IsWritable(const UnmatchedName& name, std::string_view line) {
  return line.find_first_of(kLineBreak) == std::string_view::npos &&
         SeparatorPositions(line, '|').size() == SeparatorsOf(name.key.file);
}

// Whether the look-up of `name` finds its key where `line_start` begins, in
// a dictionary text that ends with that line.
bool FoundAt(const UnmatchedName& name, std::string_view text, std::size_t line_start) {
  if (name.key.file == DictionaryFile::kPublisher) {
    const std::optional<PublisherEntry> entry = FindPublisherEntry(text, name.code);
    return entry && entry->key_position == line_start;
  }
  return FindDictionaryKey(text, name.key.key) == line_start;
}

Text Heading(DictionaryFile file) { return "# " + Text(FileNameOf(file)); }

}  // namespace

void UnmatchedOfCode::LookedUp(const DictionaryLookUp& look_up) {
  if (look_up.found != kNotFound) return;
  UnmatchedName name{.key = {.file = look_up.file, .key = Text(look_up.key)},
                     .name = Text(look_up.name)};
  switch (look_up.file) {
    case DictionaryFile::kAuthor:
      // A name of blanks or marks alone has no key a line can hold.
      if (look_up.key.size() <= 2) return;
      break;
    case DictionaryFile::kPublisher: {
      // The key the line needs is the ISBN's own publisher code, not every
      // length the look-up tried; its name comes from the page.
      const std::optional<Text> code = PublisherCodeOfRange(look_up.name);
      if (!code) return;
      name.key.key = "|" + *code + "|";
      name.code = Text(look_up.name);
      name.name.clear();
      break;
    }
    case DictionaryFile::kLabel:
      // A page without a label leaves nothing to name.
      if (DictionaryForm(look_up.name).empty()) return;
      break;
  }
  names_.push_back(std::move(name));
}

std::vector<UnmatchedKey> UnmatchedNames::AddCode(const UnmatchedOfCode& code,
                                                  std::string_view page_publisher) {
  std::vector<UnmatchedKey> keys;
  for (UnmatchedName name : code.names()) {
    if (std::find(keys.begin(), keys.end(), name.key) != keys.end()) continue;
    keys.push_back(name.key);
    if (name.key.file == DictionaryFile::kPublisher) name.name = Text(page_publisher);
    std::vector<UnmatchedName>& section = sections_[IndexOf(name.key.file)];
    const bool known = std::any_of(section.begin(), section.end(),
                                   [&](const UnmatchedName& kept) { return kept.key == name.key; });
    if (!known) section.push_back(std::move(name));
  }
  return keys;
}

Text UnmatchedNames::FileText(const DictionaryTexts& dictionaries) const {
  Text file = Text("# Orvel: 辞書に無かった名前です。見出しの下の行を、見出しの名前の辞書の末尾に"
                   "写してください。値は自由に直せます。"_sj) +
              Text(kLineBreak);
  std::size_t left_out = 0;
  for (DictionaryFile dictionary : kFiles) {
    file += Heading(dictionary) + Text(kLineBreak);
    // Each line is tried at the end of the dictionary with the lines
    // before it, as a person pastes them.
    Text text = dictionaries[IndexOf(dictionary)];
    for (const UnmatchedName& name : sections_[IndexOf(dictionary)]) {
      const Text line = LineOf(name);
      const std::size_t line_start = text.size();
      if (!IsWritable(name, line) || !FoundAt(name, text + line + Text(kLineBreak), line_start)) {
        ++left_out;
        continue;
      }
      text += line + Text(kLineBreak);
      file += line + Text(kLineBreak);
    }
  }
  file += Text("# 書けなかった行（値かキーに縦線か改行があるか、ほかの行に隠れるもの）: "_sj) +
          std::to_string(left_out) + Text(kLineBreak);
  return file;
}

Text UnmatchedKeysText(const std::vector<UnmatchedKey>& keys) {
  Text text;
  for (const UnmatchedKey& key : keys) {
    if (!text.empty()) text += "; ";
    text += Text(FileNameOf(key.file)) + " " + key.key;
  }
  return text;
}

}  // namespace orvel
