// progress_window_watch.exe: starts korvane.exe and watches the windows of
// its process during the run, as a person in front of the screen would.
//
//   progress_window_watch.exe MODE [COUNT [BMP_FILE]] [--go FILE] -- KORVANE.EXE ARGS...
//
// With --go, a stop waits until FILE exists: the test makes it once the
// store has the request that the stop is meant to interrupt.
//
//   hidden        no top-level window of the process may ever be visible;
//                 the hidden progress window must be seen at least once
//   click COUNT   waits for the shown progress window to count COUNT
//                 ("3/10"), reads it, then clicks its stop button with the
//                 mouse (input as the mouse gives it, at the button's place
//                 on the screen)
//   alt-x COUNT   the same, stopping with the keyboard's Alt+X
//   press-alt-x COUNT
//                 the same, after pressing the stop button and letting go
//                 beside it (no click; the button keeps the focus)
//   screenshot COUNT BMP_FILE
//                 like click, after saving the screen around the window
//   message-box   waits for a message box of the process, reads it and
//                 presses its OK button; then goes on watching
//
// What it saw goes to standard output as "name: value" lines (texts in
// UTF-8) for the test to judge. Exit status: 0 once the run ended and the
// mode's event was seen; 1 otherwise (a line "problem: ..." says why).
#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "platform/shift_jis_utf8.h"

namespace {

constexpr DWORD kPollMilliseconds = 2;
constexpr DWORD kWaitLimitMilliseconds = 60000;
// The controls' identifiers in the plug-in's form.
constexpr int kLabel3 = 1;
constexpr int kProgressBar = 2;
constexpr int kLblCount = 3;
constexpr int kBtnStop = 4;

void Say(const std::string& name, const std::string& value) {
  std::printf("%s: %s\n", name.c_str(), value.c_str());
  std::fflush(stdout);
}

// A window of the other process answers only while its thread delivers
// messages: between codes and while a download waits.
std::string TextOf(HWND window) {
  char text[256] = "";
  DWORD_PTR length = 0;
  if (!SendMessageTimeoutA(window, WM_GETTEXT, sizeof(text), reinterpret_cast<LPARAM>(text),
                           SMTO_ABORTIFHUNG, 2000, &length)) {
    return "?";
  }
  return std::string(text, length);
}

std::string ClassOf(HWND window) {
  char name[64] = "";
  GetClassNameA(window, name, sizeof(name));
  return name;
}

struct Windows {
  DWORD process;
  std::vector<HWND> found;
};

BOOL CALLBACK CollectWindow(HWND window, LPARAM parameter) {
  auto* windows = reinterpret_cast<Windows*>(parameter);
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  if (process == windows->process) windows->found.push_back(window);
  return TRUE;
}

// The top-level windows of the process.
std::vector<HWND> WindowsOf(DWORD process) {
  Windows windows{process, {}};
  EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&windows));
  return windows.found;
}

HWND FindOf(DWORD process, const char* window_class, bool visible_only) {
  for (HWND window : WindowsOf(process)) {
    if (ClassOf(window) == window_class && (!visible_only || IsWindowVisible(window))) {
      return window;
    }
  }
  return nullptr;
}

// The run of korvane.exe; one that is still going when the watcher gives up
// is ended, so that nothing is left waiting (for a message box's answer, say).
struct Run {
  PROCESS_INFORMATION process = {};
  bool Ended() const { return WaitForSingleObject(process.hProcess, 0) == WAIT_OBJECT_0; }
  ~Run() {
    if (process.hProcess == nullptr) return;
    if (!Ended()) TerminateProcess(process.hProcess, 1);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
  }
};

bool Start(const std::vector<std::string>& command, Run* run) {
  std::string line;
  for (const std::string& argument : command) {
    if (!line.empty()) line += ' ';
    line += "\"" + argument + "\"";
  }
  STARTUPINFOA startup = {};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = GetStdHandle(STD_ERROR_HANDLE);  // korvane's lines stay apart
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  return CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                        &run->process) != 0;
}

int Problem(const std::string& text) {
  Say("problem", text);
  return 1;
}

// Waits until `found` answers a window, or the run ends, or time runs out.
template <typename Find>
HWND WaitFor(const Run& run, Find found) {
  const ULONGLONG limit = GetTickCount64() + kWaitLimitMilliseconds;
  while (GetTickCount64() < limit) {
    if (HWND window = found()) return window;
    if (run.Ended()) return nullptr;
    Sleep(kPollMilliseconds);
  }
  return nullptr;
}

// The shown window, its layout and its controls' texts.
void DescribeWindow(HWND form) {
  RECT client;
  GetClientRect(form, &client);
  Say("client", std::to_string(client.right) + "x" + std::to_string(client.bottom));
  RECT frame;
  GetWindowRect(form, &frame);
  int centre_x = (frame.left + frame.right) / 2;
  int centre_y = (frame.top + frame.bottom) / 2;
  Say("offset from the screen's centre",
      std::to_string(centre_x - GetSystemMetrics(SM_CXSCREEN) / 2) + "," +
          std::to_string(centre_y - GetSystemMetrics(SM_CYSCREEN) / 2));
  Say("topmost", (GetWindowLongA(form, GWL_EXSTYLE) & WS_EX_TOPMOST) ? "yes" : "no");
  Say("label", orvel::Utf8FromShiftJis(TextOf(GetDlgItem(form, kLabel3))));
  Say("button", orvel::Utf8FromShiftJis(TextOf(GetDlgItem(form, kBtnStop))));
  DWORD_PTR position = 0;
  SendMessageTimeoutA(GetDlgItem(form, kProgressBar), PBM_GETPOS, 0, 0, SMTO_ABORTIFHUNG, 2000,
                      &position);
  Say("position", std::to_string(position));
  RECT count;
  GetWindowRect(GetDlgItem(form, kLblCount), &count);
  MapWindowPoints(nullptr, form, reinterpret_cast<POINT*>(&count), 2);
  Say("count's right edge", std::to_string(count.right));
}

// The screen around the window, as a 24-bit bottom-up BMP file.
bool SaveScreen(HWND form, const std::string& path) {
  RECT frame;
  GetWindowRect(form, &frame);
  InflateRect(&frame, 24, 24);
  const int width = frame.right - frame.left;
  const int height = frame.bottom - frame.top;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ previous = SelectObject(memory, bitmap);
  BOOL copied = BitBlt(memory, 0, 0, width, height, screen, frame.left, frame.top, SRCCOPY);
  GdiFlush();
  const DWORD row = ((width * 3) + 3) & ~3u;
  BITMAPFILEHEADER file_header = {};
  file_header.bfType = 0x4D42;
  file_header.bfOffBits = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER);
  file_header.bfSize = file_header.bfOffBits + row * height;
  bool written = false;
  if (copied) {
    if (FILE* file = std::fopen(path.c_str(), "wb")) {
      written = std::fwrite(&file_header, sizeof(file_header), 1, file) == 1 &&
                std::fwrite(&info.bmiHeader, sizeof(info.bmiHeader), 1, file) == 1 &&
                std::fwrite(bits, row * height, 1, file) == 1;
      written = std::fclose(file) == 0 && written;
    }
  }
  SelectObject(memory, previous);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return written;
}

// A left click at the button's centre, as the mouse gives it: the window
// system decides which window is under the pointer.
void ClickWithTheMouse(HWND button) {
  RECT place;
  GetWindowRect(button, &place);
  SetCursorPos((place.left + place.right) / 2, (place.top + place.bottom) / 2);
  INPUT inputs[2] = {};
  inputs[0].type = INPUT_MOUSE;
  inputs[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
  inputs[1].type = INPUT_MOUSE;
  inputs[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
  SendInput(2, inputs, sizeof(INPUT));
}

// The left button pressed on `button` and let go outside it, on the form:
// a button is clicked only when the button is let go over it.
void PressAndLetGoBeside(HWND button) {
  RECT place;
  GetWindowRect(button, &place);
  const int middle = (place.top + place.bottom) / 2;
  SetCursorPos((place.left + place.right) / 2, middle);
  INPUT press = {};
  press.type = INPUT_MOUSE;
  press.mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
  SendInput(1, &press, sizeof(INPUT));
  Sleep(300);
  SetCursorPos(place.left - 20, middle);
  INPUT move = {};
  move.type = INPUT_MOUSE;
  move.mi.dwFlags = MOUSEEVENTF_MOVE;
  SendInput(1, &move, sizeof(INPUT));
  Sleep(300);
  INPUT let_go = {};
  let_go.type = INPUT_MOUSE;
  let_go.mi.dwFlags = MOUSEEVENTF_LEFTUP;
  SendInput(1, &let_go, sizeof(INPUT));
}

// Whether the other process's `window` has its thread's keyboard focus.
bool FocusIsOn(HWND form, HWND window) {
  GUITHREADINFO info = {};
  info.cbSize = sizeof(info);
  return GetGUIThreadInfo(GetWindowThreadProcessId(form, nullptr), &info) &&
         info.hwndFocus == window;
}

// Alt+X as the keyboard gives it, to whichever window has the focus.
void PressAltX() {
  INPUT inputs[4] = {};
  const WORD keys[4] = {VK_MENU, 'X', 'X', VK_MENU};
  for (int i = 0; i < 4; ++i) {
    inputs[i].type = INPUT_KEYBOARD;
    inputs[i].ki.wVk = keys[i];
    inputs[i].ki.wScan = static_cast<WORD>(MapVirtualKeyA(keys[i], MAPVK_VK_TO_VSC));
    inputs[i].ki.dwFlags = i >= 2 ? KEYEVENTF_KEYUP : 0;
  }
  SendInput(4, inputs, sizeof(INPUT));
}

// Watches until the run ends: which windows of the process were ever
// visible, and whether the progress window was there at all.
struct Sightings {
  std::set<std::string> visible;  // classes
  bool progress_window = false;
  bool progress_window_visible = false;  // at the latest look
};

void Look(DWORD process, Sightings* sightings) {
  sightings->progress_window_visible = false;
  for (HWND window : WindowsOf(process)) {
    const std::string window_class = ClassOf(window);
    if (window_class == "TfrmWait") sightings->progress_window = true;
    if (!IsWindowVisible(window)) continue;
    sightings->visible.insert(window_class);
    if (window_class == "TfrmWait") sightings->progress_window_visible = true;
  }
}

std::string Joined(const std::set<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : " ") + name;
  return text.empty() ? "none" : text;
}

// The button that closes a message box, and the box's text.
void AnswerMessageBox(HWND box) {
  Say("message box", orvel::Utf8FromShiftJis(TextOf(GetDlgItem(box, 0xFFFF))));
  Say("message box topmost", (GetWindowLongA(box, GWL_EXSTYLE) & WS_EX_TOPMOST) ? "yes" : "no");
  PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(box, IDOK)));
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> options;
  std::vector<std::string> command;
  std::string go_file;
  bool in_command = false;
  for (int i = 1; i < argc; ++i) {
    std::string argument = argv[i];
    if (!in_command && argument == "--") {
      in_command = true;
    } else if (!in_command && argument == "--go" && i + 1 < argc) {
      go_file = argv[++i];
    } else {
      (in_command ? command : options).push_back(argument);
    }
  }
  if (options.empty() || command.empty()) {
    std::fprintf(stderr, "usage: progress_window_watch.exe MODE [COUNT [BMP]] -- COMMAND\n");
    return 2;
  }
  const std::string mode = options[0];
  const std::string count = options.size() > 1 ? options[1] : "";

  Run run;
  if (!Start(command, &run)) return Problem("cannot start " + command[0]);
  const DWORD process = run.process.dwProcessId;
  Sightings sightings;
  bool event_seen = false;

  if (mode == "click" || mode == "alt-x" || mode == "press-alt-x" || mode == "screenshot") {
    HWND form = WaitFor(run, [&] {
      Look(process, &sightings);
      HWND shown = FindOf(process, "TfrmWait", true);
      return shown != nullptr && TextOf(GetDlgItem(shown, kLblCount)) == count ? shown : nullptr;
    });
    if (form == nullptr) return Problem("the window never counted " + count);
    Say("count", TextOf(GetDlgItem(form, kLblCount)));
    DescribeWindow(form);
    if (mode == "screenshot" && !SaveScreen(form, options.at(2))) {
      return Problem("cannot save the screen");
    }
    if (!go_file.empty() && !WaitFor(run, [&] {
          return GetFileAttributesA(go_file.c_str()) != INVALID_FILE_ATTRIBUTES ? form : nullptr;
        })) {
      return Problem("no word to go on");
    }
    // Still counting the same code: the run waits in its download.
    Say("count at the stop", TextOf(GetDlgItem(form, kLblCount)));
    if (mode == "press-alt-x") {
      PressAndLetGoBeside(GetDlgItem(form, kBtnStop));
      Sleep(500);  // the run takes the press at its next look at messages
      Say("focus on the button", FocusIsOn(form, GetDlgItem(form, kBtnStop)) ? "yes" : "no");
    }
    if (mode == "alt-x" || mode == "press-alt-x") {
      PressAltX();
    } else {
      ClickWithTheMouse(GetDlgItem(form, kBtnStop));
    }
    event_seen = true;
  } else if (mode == "message-box") {
    HWND box = WaitFor(run, [&] {
      Look(process, &sightings);
      return FindOf(process, "#32770", true);
    });
    if (box == nullptr) return Problem("no message box came");
    AnswerMessageBox(box);
    event_seen = true;
  } else if (mode != "hidden") {
    return Problem("unknown mode " + mode);
  }

  // After a stop: how long the window stayed on the screen.
  const bool stopped = event_seen && mode != "message-box";
  const ULONGLONG stopped_at = GetTickCount64();
  const ULONGLONG limit = stopped_at + kWaitLimitMilliseconds;
  bool gone = false;
  while (!run.Ended() && GetTickCount64() < limit) {
    Look(process, &sightings);
    if (stopped && !gone && !sightings.progress_window_visible) {
      gone = true;
      Say("off the screen after the stop (ms)", std::to_string(GetTickCount64() - stopped_at));
    }
    Sleep(kPollMilliseconds);
  }
  if (!run.Ended()) return Problem("the run did not end");
  DWORD exit_code = 0;
  GetExitCodeProcess(run.process.hProcess, &exit_code);
  Say("exit", std::to_string(exit_code));
  Say("visible windows", Joined(sightings.visible));
  Say("progress window seen", sightings.progress_window ? "yes" : "no");
  if (stopped) {
    Say("run ended after the stop (ms)", std::to_string(GetTickCount64() - stopped_at));
  }
  if (mode == "hidden" && !sightings.progress_window) {
    return Problem("the progress window was never seen: nothing was watched");
  }
  return 0;
}
