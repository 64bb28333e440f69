// The whole-text passes that run for every page and every dictionary, against
// their byte-by-byte forms on arbitrary bytes: splitting into lines, the
// lines joined with CR LF and the check that a text already is so, the
// dictionary text, and the EUC-JP conversion.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "dataset/dictionary_file.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/reference_text.h"
#include "text/text.h"
#include "text/text_helpers.h"

namespace {

using orvel::fuzz::Require;
namespace reference = orvel::fuzz::reference;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  const orvel::TextList lines = reference::SplitLines(text);
  Require(orvel::SplitLines(text) == lines, "the lines are the byte walk's lines", text);
  const orvel::Text joined = orvel::JoinedLines(text);
  Require(joined == reference::JoinLines(lines),
          "the joined lines are the lines, each followed by CR LF", text);
  Require(orvel::IsJoinedLines(text) == (joined == text),
          "a text counts as joined exactly when joining gives it back", text);
  Require(orvel::IsJoinedLines(joined), "joined lines count as joined", text);
  Require(orvel::DictionaryText(std::string(text)) == joined,
          "the dictionary text is the joined lines", text);

  Require(orvel::EucJpToShiftJis(text) == reference::EucJpToShiftJis(text),
          "the conversion gives the byte-by-byte conversion's bytes", text);
  return 0;
}
