/*
 * Builds the report of what one name finds in the three dictionaries. A heading with the name and
 * its dictionary form comes first, then for the author, publisher and label files, in that order,
 * lines telling whether the file can be read and what its look-up gives. Report gathers these
 * lines: Open decides for each file whether there is text to search, and Author, Publisher and
 * Label run only on text that Open returned. The lines are returned in the order they were added.
 */
#include "tools/orvel_check/look_up_report.h"

#include <algorithm>

#include "dataset/author_dictionary.h"
#include "dataset/dictionary_file.h"
#include "dataset/dictionary_form.h"
#include "dataset/label_dictionary.h"
#include "dataset/publisher_dictionary.h"
#include "text/message_text.h"
#include "text/text_helpers.h"
#include "tools/orvel_check/author_values.h"
#include "tools/orvel_check/dictionary_kind.h"
#include "tools/orvel_check/encoding.h"

namespace orvel::check {

namespace {

constexpr std::string_view kSeparator = "|";

// The 1-based line of the dictionary text that holds `position`.
std::size_t LineNumber(std::string_view text, std::size_t position) {
  // Counts the "\r\n" pairs that begin before position, so only CRLF ends a line here: a position
  // in the first line gives 1, and one right after the first CRLF gives 2. A bare "\n" does not
  // start a new line.
  std::size_t line = 1;
  for (std::size_t found = text.find("\r\n"); found != kNotFound && found < position;
       found = text.find("\r\n", found + 2)) {
    ++line;
  }
  return line;
}

// True only for a non-empty name made of digits, "X" and "x": "406X" passes and "4-06" fails on
// its hyphen. Any other name is reported as not a code and no publisher look-up is made.
bool LooksLikeCode(std::string_view name) {
  return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= '0' && c <= '9') || c == 'X' || c == 'x';
  });
}

// The publishers of the label lines whose label key is `label_key`, in
// line order, each once.
std::vector<Text> PublishersWithLabelKey(std::string_view text, std::string_view label_key) {
  // Each line needs at least three "|": the text between the second and the third is compared with
  // label_key, and the text between the first and the second is the publisher. A linear search
  // drops repeats and keeps the order of first appearance.
  std::vector<Text> publishers;
  for (const Text& line : SplitLines(text)) {
    const std::vector<std::size_t> separators = SeparatorPositions(line, '|');
    if (separators.size() < 3) continue;
    const std::string_view view(line);
    if (view.substr(separators[1] + 1, separators[2] - separators[1] - 1) != label_key) continue;
    Text publisher(view.substr(separators[0] + 1, separators[1] - separators[0] - 1));
    if (std::find(publishers.begin(), publishers.end(), publisher) == publishers.end()) {
      publishers.push_back(std::move(publisher));
    }
  }
  return publishers;
}

// ja_ records once whether messages are Japanese. Each method adds whole lines to lines_, which
// Lines hands over at the end.
class Report {
 public:
  explicit Report(Language language)
      : language_(language), ja_(language == Language::kJapanese) {}

  Text Quote(std::string_view value) const {
    return ja_ ? QuoteJapanese(value) : orvel::Quote(value);
  }

  // The file's dictionary text, or a line saying why there is nothing to
  // look up in it.
  std::optional<Text> Open(DictionaryKind kind, const std::optional<std::string>& bytes) {
    // A missing file adds one line and returns no text, so that dictionary is skipped. Text that
    // is not Shift-JIS is still returned for the look-up, after a warning line.
    const std::string_view file = FileName(kind);
    if (!bytes) {
      Add(file, ja_ ? Text("ファイルがありません（空の辞書と同じです）"_sj)
                    : Text("no such file (the same as an empty dictionary)"));
      return std::nullopt;
    }
    const DetectedEncoding encoding = DetectEncoding(*bytes);
    // The UTF-8 mark is three bytes, so the check starts after it: the file counts as mark-only
    // when every remaining byte is below 0x80, and then no warning is given.
    const bool mark_only =
        encoding.encoding == Encoding::kUtf8 && encoding.byte_order_mark &&
        std::all_of(bytes->begin() + 3, bytes->end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (encoding.encoding != Encoding::kShiftJis && !mark_only) {
      Add(file, ja_ ? Text("Shift-JISではありません。日本語のキーは一致しません（orvel-check で確認してください）"_sj)
                    : Text("not Shift-JIS: no Japanese key in it can match (run orvel-check "
                           "on it)"));
    }
    return DictionaryText(*bytes);
  }

  void Add(std::string_view file, std::string_view text) {
    lines_.push_back(Cat({file, ": ", text}));
  }

  void Heading(std::string_view name, std::string_view form) {
    lines_.push_back(Cat({ja_ ? "名前: "_sj : "name: ", Visible(name)}));
    lines_.push_back(Cat({ja_ ? "辞書形: "_sj : "dictionary form: ", Visible(form)}));
  }

  void Author(std::string_view text, std::string_view name, std::string_view form) {
    const std::string_view file = FileName(DictionaryKind::kAuthor);
    // The key shown is the dictionary form enclosed in "|", but LookUpAuthor receives the name
    // itself; the line number comes from where the entry's key stands in the text.
    const Text key = Cat({kSeparator, form, kSeparator});
    const std::optional<AuthorEntry> entry = LookUpAuthor(text, name);
    if (!entry) {
      Add(file, ja_ ? Cat({Quote(key), "はありません。名前はページのまま登録されます"_sj})
                    : Cat({Quote(key), " not found: the name is stored as the page gives it"}));
      return;
    }
    const std::size_t line = LineNumber(text, entry->key_position);
    const Text values =
        AuthorValues(entry->name, entry->second_text, entry->third_text, language_);
    Add(file, ja_ ? Cat({Quote(key), "が"_sj, std::to_string(line), "行目にあります: "_sj, values})
                  : Cat({Quote(key), " found in line ", std::to_string(line), ": ", values}));
  }

  void Publisher(std::string_view text, std::string_view name) {
    const std::string_view file = FileName(DictionaryKind::kPublisher);
    if (!LooksLikeCode(name)) {
      Add(file, ja_ ? Cat({Quote(name), "はコードではありません。出版者辞書はISBNの出版者コードで検索されます"_sj})
                    : Cat({Quote(name), " is not a code: the publisher dictionary is looked "
                                        "up by the publisher code of an ISBN"}));
      return;
    }
    const std::optional<PublisherEntry> entry = FindPublisherEntry(text, name);
    if (!entry) {
      Add(file, ja_ ? Cat({Quote(name), "の出版者コードは見つかりません（出版者コードがあるのは9784または4で始まるISBNだけです）。出版者はページのままです"_sj})
                    : Cat({"no publisher code of ", Quote(name),
                           " is in it (only ISBNs that start with 9784 or 4 have one): the "
                           "publisher stays as the page gives it"}));
      return;
    }
    // The key shown is rebuilt from the dictionary text: the code_length bytes after the "|" at
    // key_position, so it quotes the code as the file holds it.
    const Text key = Cat({kSeparator, text.substr(entry->key_position + 1, entry->code_length),
                          kSeparator});
    const std::size_t line = LineNumber(text, entry->key_position);
    Add(file, ja_ ? Cat({Quote(key), "が"_sj, std::to_string(line), "行目にあります: 出版者名"_sj,
                         Quote(entry->name)})
                  : Cat({Quote(key), " found in line ", std::to_string(line), ": publisher ",
                         Quote(entry->name)}));
  }

  void Label(std::string_view text, std::string_view name, std::string_view form,
             std::optional<std::string_view> publisher) {
    const std::string_view file = FileName(DictionaryKind::kLabel);
    std::vector<Text> publishers;
    // With --publisher only that publisher is tried; without it, every publisher whose line
    // carries the label key in dictionary form is tried, and each one adds its own line.
    if (publisher) {
      publishers.emplace_back(*publisher);
    } else {
      publishers = PublishersWithLabelKey(text, form);
      if (publishers.empty()) {
        Add(file, ja_ ? Cat({"レーベルキー"_sj, Quote(form),
                             "の行はありません（--publisher で出版者を指定して検索できます）"_sj})
                      : Cat({"no line has the label key ", Quote(form),
                             " (--publisher looks it up for one publisher)"}));
        return;
      }
    }
    for (const Text& each : publishers) {
      const Text key = LabelKey(each, name);
      // FindDictionaryKey gives the key's position, used only for the line number; LookUpLabel
      // then gives the label, and an empty one when it gives none.
      const std::size_t found = FindDictionaryKey(text, key);
      if (found == kNotFound) {
        Add(file, ja_ ? Cat({Quote(key), "はありません。レーベルはページのままです"_sj})
                      : Cat({Quote(key), " not found: the label stays as the page gives it"}));
        continue;
      }
      const Text label = LookUpLabel(text, each, name).value_or(Text());
      const std::size_t line = LineNumber(text, found);
      Add(file, ja_ ? Cat({Quote(key), "が"_sj, std::to_string(line), "行目にあります: レーベル名"_sj,
                           Quote(label)})
                    : Cat({Quote(key), " found in line ", std::to_string(line), ": label ",
                           Quote(label)}));
    }
  }

  // Moves the lines out and leaves lines_ emptied of use, so this is called once, after all other
  // steps.
  std::vector<Text> Lines() { return std::move(lines_); }

 private:
  Language language_;
  bool ja_;
  std::vector<Text> lines_;
};

}  // namespace

std::vector<Text> LookUpReport(std::string_view name, std::optional<std::string_view> publisher,
                               const DictionaryFiles& files, Language language) {
  Report report(language);
  // The dictionary form is worked out once for the heading, the author key and the label search;
  // the publisher look-up gets the name as given. A file that Open rejects adds its line, and the
  // next file is still reported.
  const Text form = DictionaryForm(name);
  report.Heading(name, form);
  if (std::optional<Text> text = report.Open(DictionaryKind::kAuthor, files.author)) {
    report.Author(*text, name, form);
  }
  if (std::optional<Text> text = report.Open(DictionaryKind::kPublisher, files.publisher)) {
    report.Publisher(*text, name);
  }
  if (std::optional<Text> text = report.Open(DictionaryKind::kLabel, files.label)) {
    report.Label(*text, name, form, publisher);
  }
  return report.Lines();
}

}  // namespace orvel::check
