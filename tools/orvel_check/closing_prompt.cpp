/*
 * Waits for Enter only when the program is its console's single process and neither input nor
 * output is redirected; the prompt is Japanese or English.
 */
#include "tools/orvel_check/closing_prompt.h"

#include "text/shift_jis_literal.h"

namespace orvel::check {

bool WaitsForEnter(const ConsoleFacts& console) {
  return console.console_processes == 1 && console.input_is_console && console.output_is_console;
}

Text ClosingPrompt(Language language) {
  return Text(language == Language::kJapanese ? "Enter キーを押すと閉じます。"_sj
                                              : "Press Enter to close.");
}

}  // namespace orvel::check
