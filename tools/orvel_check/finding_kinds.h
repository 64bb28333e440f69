// Every kind of finding: its stable name, its severity, and what it says in
// English and in Japanese, made from the facts of one finding. The rows
// themselves are in finding_kinds.cpp; a rule adds a finding by naming its
// kind and filling in the kind's facts (FindingList::Add).
#ifndef ORVEL_TOOLS_ORVEL_CHECK_FINDING_KINDS_H_
#define ORVEL_TOOLS_ORVEL_CHECK_FINDING_KINDS_H_

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "text/text.h"
#include "tools/orvel_check/dictionary_kind.h"
#include "tools/orvel_check/finding.h"
#include "tools/orvel_check/language.h"

namespace orvel::check {

template <typename Facts>
struct FindingKind {
  std::string_view name;  // the same in every language
  Severity severity;
  Text (*english)(const Facts&);
  Text (*japanese)(const Facts&);

  Text Message(const Facts& facts, Language language) const {
    return language == Language::kJapanese ? japanese(facts) : english(facts);
  }
};

// The facts of the findings below; the texts quote their values made visible.

struct NoFacts {};

struct UnicodeFileFacts {
  bool byte_order_mark;
  bool little_endian;  // UTF-16 only
  std::size_t non_ascii_lines;
};

struct NotShiftJisFacts {
  std::string_view bytes;  // the byte, or the lead byte and the byte after it
  std::size_t column;      // 1-based byte of the line
  bool line_ends;          // the line ends after the lead byte
};

struct ZeroByteFacts {
  std::size_t lines_after;  // lines of the file after the zero byte's
};

struct TextBeforeKeyFacts {
  std::string_view text;
};

struct UnformableKeyFacts {
  std::string_view key;  // from the first "|" to the end of the line
};

struct KeyFormFacts {
  bool label;  // a label key rather than an author's
  std::string_view key;
  std::string_view form;  // the key in dictionary form
};

// What a look-up gives: an author's three texts, or the name of a publisher
// or a label (`name` alone).
struct LookUpResult {
  DictionaryKind dictionary;
  std::string_view name;
  std::string_view second_text = {};
  std::string_view third_text = {};
};

// An author line without an end of its own: no "|" at its end, or only the
// one that closes its key.
struct UnclosedLineFacts {
  bool key_only;  // the line ends with the "|" that closes its key
  std::string_view key;
  // What the look-up gives when it finds the key on this line.
  std::optional<LookUpResult> found_here = std::nullopt;
  // The line's last character, when the "|" the entry ends at is its second byte.
  std::optional<std::string_view> ends_on_second_byte_of = std::nullopt;
  std::optional<std::size_t> end_line =
      std::nullopt;  // where the entry ends; none: the end of the file
};

struct MissingCellsFacts {
  std::size_t separators;
};

// A key that the look-up finds before its own line.
struct ShadowedKeyFacts {
  std::string_view key;  // enclosed in "|", as the look-up searches it
  std::size_t line;      // where the look-up finds it
  bool is_line_key;      // there it is that line's own key
  // The character whose second byte is a "|" of the key found there.
  std::optional<std::string_view> split_character;
  LookUpResult gives;
};

struct ShadowedCodeFacts {
  std::string_view shorter;  // the shorter code, tried first
  std::size_t line;          // its line
  std::string_view code;     // this line's code
};

struct PublisherCodeFacts {
  std::string_view code;
  std::optional<std::string_view> fixed;  // the code as it should be written, when it can be
};

enum class BlankSide { kNone, kStart, kEnd, kBoth };

// A value of a line: cell 1 is a publisher's or label's name, or an author's
// name; cells 2 and 3 an author's second and third texts.
struct ValueFacts {
  DictionaryKind dictionary;
  std::size_t cell;
  std::string_view value;
  BlankSide blanks = BlankSide::kNone;
};

// The file's encoding.
extern const FindingKind<UnicodeFileFacts> kUtf16;
extern const FindingKind<UnicodeFileFacts> kUtf8;
extern const FindingKind<NoFacts> kUtf8MarkOnly;
extern const FindingKind<NotShiftJisFacts> kNotShiftJis;
extern const FindingKind<ZeroByteFacts> kZeroByte;
// Lines that hold no entry.
extern const FindingKind<NoFacts> kEmptyLine;
extern const FindingKind<NoFacts> kNoSeparator;
extern const FindingKind<TextBeforeKeyFacts> kTextBeforeKey;
// Keys the look-up never forms.
extern const FindingKind<UnformableKeyFacts> kUnformableKey;
extern const FindingKind<KeyFormFacts> kKeyForm;
extern const FindingKind<PublisherCodeFacts> kPublisherCode;
// The author dictionary's line format.
extern const FindingKind<UnclosedLineFacts> kUnclosedLine;
extern const FindingKind<MissingCellsFacts> kMissingCells;
extern const FindingKind<NoFacts> kEmptyName;
// Keys found before their own line.
extern const FindingKind<ShadowedKeyFacts> kShadowedKey;
extern const FindingKind<ShadowedCodeFacts> kShadowedCode;
// Values that reach the catalogue as they stand.
extern const FindingKind<ValueFacts> kBlankAroundValue;
extern const FindingKind<ValueFacts> kSeparatorInValue;

// The findings of one file as the rules add them.
class FindingList {
 public:
  FindingList(std::string_view file, Language language) : file_(file), language_(language) {}

  // `shown_line` is the line as the file holds it.
  template <typename Facts>
  void Add(std::size_t line, const FindingKind<Facts>& kind, const Facts& facts,
           std::string_view shown_line) {
    findings_.push_back(Finding{file_, line, kind.name, kind.severity,
                                kind.Message(facts, language_), Shown(shown_line)});
  }

  // In line order; findings of one line in the order they were added.
  std::vector<Finding> InLineOrder() &&;

 private:
  static Text Shown(std::string_view line);

  Text file_;
  Language language_;
  std::vector<Finding> findings_;
};

}  // namespace orvel::check

#endif  // ORVEL_TOOLS_ORVEL_CHECK_FINDING_KINDS_H_
