/*
 * Words the three values of an author look-up either in Japanese, with 「」 quotes, or in English,
 * with "" quotes.
 */
#include "tools/orvel_check/author_values.h"

#include "text/message_text.h"

namespace orvel::check {

Text AuthorValues(std::string_view name, std::string_view second_text, std::string_view third_text,
                  Language language) {
  if (language == Language::kJapanese) {
    return Cat({"名前"_sj, QuoteJapanese(name), "、第2テキスト"_sj, QuoteJapanese(second_text),
                "、第3テキスト"_sj, QuoteJapanese(third_text)});
  }
  return Cat({"name ", Quote(name), ", second text ", Quote(second_text), ", third text ",
              Quote(third_text)});
}

}  // namespace orvel::check
