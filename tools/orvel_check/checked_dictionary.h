// One dictionary file under check, as the look-ups see it: the text they
// search (made by the plug-in's own loader), its lines, where a key stands
// earlier in it, and where its findings go. CheckDictionary makes one per
// file; the line rules (line_rules.h, entry_rules.h) read it and add to it.
#ifndef ORVEL_TOOLS_ORVEL_CHECK_CHECKED_DICTIONARY_H_
#define ORVEL_TOOLS_ORVEL_CHECK_CHECKED_DICTIONARY_H_

#include <cstddef>
#include <string_view>
#include <vector>

#include "text/text.h"
#include "tools/orvel_check/dictionary_kind.h"
#include "tools/orvel_check/finding_kinds.h"
#include "tools/orvel_check/separator_index.h"

namespace orvel::check {

// One line of the dictionary text.
struct Line {
  std::size_t number;  // 1-based
  std::size_t offset;  // where it starts in the dictionary text
  std::string_view text;
};

class CheckedDictionary {
 public:
  // `use_index`: whether an index of the text between "|" bytes answers
  // which keys stand earlier where it can (see MayStandEarlier). `findings`
  // must outlive this.
  CheckedDictionary(DictionaryKind kind, std::string_view contents, bool use_index,
                    FindingList* findings);
  CheckedDictionary(const CheckedDictionary&) = delete;
  CheckedDictionary& operator=(const CheckedDictionary&) = delete;

  DictionaryKind kind() const { return kind_; }
  // The text that the look-ups search.
  const Text& text() const { return text_; }
  const std::vector<Line>& lines() const { return lines_; }

  // The line that holds `position` of the text.
  const Line& LineAt(std::size_t position) const;

  // False only when the index shows that the look-up's first occurrence of
  // `enclosed_key` is at `own` or absent; without the index, always true.
  bool MayStandEarlier(std::string_view enclosed_key, std::size_t own) const;

  template <typename Facts>
  void Add(const Line& line, const FindingKind<Facts>& kind, const Facts& facts) {
    findings_->Add(line.number, kind, facts, line.text);
  }

 private:
  DictionaryKind kind_;
  Text text_;
  std::vector<Line> lines_;
  bool use_index_;
  SeparatorIndex index_;
  FindingList* findings_;
};

}  // namespace orvel::check

#endif  // ORVEL_TOOLS_ORVEL_CHECK_CHECKED_DICTIONARY_H_
