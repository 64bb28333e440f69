// Whether orvel-check waits for Enter before it ends, and what it says then.
// Started from Explorer (a double-click, or a folder dropped on its icon) it
// runs in a console made for it alone, which closes the moment it ends: it
// waits there so that the findings can be read. Never in a console that
// others share (cmd, a script), nor with its input or output redirected.
#ifndef ORVEL_TOOLS_ORVEL_CHECK_CLOSING_PROMPT_H_
#define ORVEL_TOOLS_ORVEL_CHECK_CLOSING_PROMPT_H_

#include "text/text.h"
#include "tools/orvel_check/language.h"

namespace orvel::check {

// What the system says of the program's console (CurrentConsole, system.h).
struct ConsoleFacts {
  int console_processes = 0;       // attached to its console; 0: none, or unknown
  bool input_is_console = false;   // standard input is its console
  bool output_is_console = false;  // standard output is its console
};

bool WaitsForEnter(const ConsoleFacts& console);

// "Enter キーを押すと閉じます。", or the English.
Text ClosingPrompt(Language language);

}  // namespace orvel::check

#endif  // ORVEL_TOOLS_ORVEL_CHECK_CLOSING_PROMPT_H_
