// When orvel-check waits for Enter before it ends: only in a console made
// for it alone (started from Explorer, or a folder dropped on its icon),
// with its input and output that console.
#include "tools/orvel_check/closing_prompt.h"

#include <gtest/gtest.h>

#include "platform/shift_jis_utf8.h"

namespace orvel::check {
namespace {

// The table expects a wait for exactly one combination: a process count of 1 with both input and
// output on the console. Counts of 0, 2 and 5 give no wait even when both handles are the console,
// and a count of 1 gives none once either handle is redirected.
TEST(ClosingPromptTest, WaitsOnlyInAConsoleOfItsOwnThatItReadsAndWrites) {
  // One row: name labels a failing row, console is what WaitsForEnter is given, and waits is the
  // answer expected.
  struct Case {
    const char* name;
    ConsoleFacts console;
    bool waits;
  };
  const Case cases[] = {
      {.name = "started from Explorer: a console of its own",
       .console = {.console_processes = 1, .input_is_console = true, .output_is_console = true},
       .waits = true},
      {.name = "from cmd or a script: a console shared with it",
       .console = {.console_processes = 2, .input_is_console = true, .output_is_console = true},
       .waits = false},
      {.name = "a console shared by many (more than the list holds)",
       .console = {.console_processes = 5, .input_is_console = true, .output_is_console = true},
       .waits = false},
      {.name = "output redirected (orvel-check > findings.txt)",
       .console = {.console_processes = 1, .input_is_console = true, .output_is_console = false},
       .waits = false},
      {.name = "input redirected (orvel-check < NUL)",
       .console = {.console_processes = 1, .input_is_console = false, .output_is_console = true},
       .waits = false},
      {.name = "no console at all (a test harness's pipes), or none told",
       .console = {.console_processes = 0, .input_is_console = false, .output_is_console = false},
       .waits = false},
      {.name = "no count of the console's processes, though its handles are a console",
       .console = {.console_processes = 0, .input_is_console = true, .output_is_console = true},
       .waits = false},
  };
  // EXPECT rather than ASSERT, so every row is checked even after one fails, and the streamed name
  // tells which row it was.
  for (const Case& c : cases) EXPECT_EQ(WaitsForEnter(c.console), c.waits) << c.name;
}

TEST(ClosingPromptTest, PromptInTheChosenLanguage) {
  // ClosingPrompt gives Shift-JIS bytes; converting them to UTF-8 lets them be compared with the
  // UTF-8 literals here.
  EXPECT_EQ(Utf8FromShiftJis(ClosingPrompt(Language::kJapanese)), "Enter キーを押すと閉じます。");
  EXPECT_EQ(Utf8FromShiftJis(ClosingPrompt(Language::kEnglish)), "Press Enter to close.");
}

}  // namespace
}  // namespace orvel::check
