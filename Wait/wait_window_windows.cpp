// The progress window on Windows: a real top-level window of class
// "TfrmWait" with its two labels, its progress bar and the stop button,
// hidden unless the person asked to see it.
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>

#include "Wait/wait_window.h"
#include "text/text.h"

extern "C" IMAGE_DOS_HEADER __ImageBase;  // this module's own image

namespace orvel {

namespace {

constexpr char kFormClass[] = "TfrmWait";
constexpr char kFormCaption[] = "frmWait";
constexpr int kClientWidth = 219;
constexpr int kClientHeight = 98;
constexpr int kFontHeight = 12;
constexpr COLORREF kNavy = RGB(0, 0, 128);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr int kGlyphSize = 16;
constexpr int kGlyphSpacing = 4;

// The controls, as laid out on the form (positions from the client area's
// top left).
enum ControlId { kLabel3 = 1, kProgressBar, kLblCount, kBtnStop };

struct Control {
  ControlId id;
  const char* window_class;
  DWORD style;
  int left, top, width, height;
  std::string_view text;
};

const Control kControls[] = {
    {kLabel3, "STATIC", SS_LEFT | SS_NOPREFIX, 20, 7, 109, 12, "しばらくお待ちください"_sj},
    {kProgressBar, PROGRESS_CLASSA, WS_TABSTOP, 16, 24, 185, 25, ""},
    {kLblCount, "STATIC", SS_RIGHT | SS_NOPREFIX, 183, 52, 18, 12, "-/-"},
    {kBtnStop, "BUTTON", BS_PUSHBUTTON | BS_OWNERDRAW | WS_TABSTOP, 56, 64, 105, 25,
     "中止(&X)"_sj},
};

HINSTANCE ThisModule() { return reinterpret_cast<HINSTANCE>(&__ImageBase); }

bool IsStopAccelerator(WPARAM character) { return character == 'x' || character == 'X'; }

// The button's own procedure, for everything but Alt+X.
WNDPROC button_procedure = nullptr;

// Alt+X reaches whichever control has the focus; with the focus on the stop
// button it goes on to the form, which takes it.
LRESULT CALLBACK StopButtonProcedure(HWND button, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_SYSCHAR && IsStopAccelerator(wparam)) {
    return SendMessageA(GetParent(button), message, wparam, lparam);
  }
  return CallWindowProcA(button_procedure, button, message, wparam, lparam);
}

// A message box shown during a run would open behind the shown window, which
// stays on top of every other window; while the window is shown, each
// dialog box of this thread is put on top as well.
HHOOK dialog_hook = nullptr;

LRESULT CALLBACK DialogsOnTop(int code, WPARAM wparam, LPARAM lparam) {
  if (code == HCBT_ACTIVATE) {
    HWND window = reinterpret_cast<HWND>(wparam);
    char window_class[16];
    if (GetClassNameA(window, window_class, sizeof(window_class)) > 0 &&
        std::strcmp(window_class, "#32770") == 0) {
      SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
  }
  return CallNextHookEx(nullptr, code, wparam, lparam);
}

TfrmWait* FormOf(HWND window) {
  return reinterpret_cast<TfrmWait*>(GetWindowLongPtrA(window, GWLP_USERDATA));
}

// The stop button's glyph: a red cross in a 16 x 16 cell.
void DrawRedCross(HDC dc, int left, int top) {
  HPEN pen = CreatePen(PS_SOLID, 2, kRed);
  HGDIOBJ previous = SelectObject(dc, pen);
  MoveToEx(dc, left + 3, top + 3, nullptr);
  LineTo(dc, left + kGlyphSize - 3, top + kGlyphSize - 3);
  MoveToEx(dc, left + kGlyphSize - 4, top + 3, nullptr);
  LineTo(dc, left + 2, top + kGlyphSize - 3);
  SelectObject(dc, previous);
  DeleteObject(pen);
}

// The stop button draws itself: a push button face, the glyph, then the
// caption with its accelerator underlined, centred together. The caption is
// drawn in UTF-16, as the labels draw theirs: as Shift-JIS bytes it would be
// read in the code page of whatever font the system found for the form's,
// which is not Shift-JIS where that font is missing.
void DrawStopButton(const DRAWITEMSTRUCT& item) {
  RECT face = item.rcItem;
  bool pushed = (item.itemState & ODS_SELECTED) != 0;
  DrawFrameControl(item.hDC, &face, DFC_BUTTON,
                   DFCS_BUTTONPUSH | (pushed ? DFCS_PUSHED : 0));
  wchar_t caption[64];
  int length = GetWindowTextW(item.hwndItem, caption, static_cast<int>(std::size(caption)));
  auto font = reinterpret_cast<HFONT>(SendMessageW(item.hwndItem, WM_GETFONT, 0, 0));
  HGDIOBJ previous_font = font != nullptr ? SelectObject(item.hDC, font) : nullptr;
  RECT text_size = {0, 0, 0, 0};
  DrawTextW(item.hDC, caption, length, &text_size, DT_CALCRECT | DT_SINGLELINE);
  int content_width = kGlyphSize + kGlyphSpacing + (text_size.right - text_size.left);
  int left = (face.left + face.right - content_width) / 2 + (pushed ? 1 : 0);
  int middle = (face.top + face.bottom) / 2 + (pushed ? 1 : 0);
  DrawRedCross(item.hDC, left, middle - kGlyphSize / 2);
  RECT text = {left + kGlyphSize + kGlyphSpacing, face.top, face.right, face.bottom};
  text.top = middle - (text_size.bottom - text_size.top) / 2;
  SetBkMode(item.hDC, TRANSPARENT);
  DrawTextW(item.hDC, caption, length, &text, DT_SINGLELINE | DT_LEFT | DT_TOP);
  if ((item.itemState & ODS_FOCUS) != 0) {
    RECT focus = face;
    InflateRect(&focus, -4, -4);
    DrawFocusRect(item.hDC, &focus);
  }
  if (previous_font != nullptr) SelectObject(item.hDC, previous_font);
}

// A label is as wide as its text in the form's font, like the toolkit's
// self-sizing labels: a left-aligned one keeps its left edge, the
// right-aligned count its right edge. Measured in UTF-16, as drawn.
void FitLabelToText(HWND label, HFONT font) {
  if (label == nullptr) return;
  wchar_t text[64];
  int length = GetWindowTextW(label, text, static_cast<int>(std::size(text)));
  SIZE extent = {0, 0};
  HDC dc = GetDC(label);
  HGDIOBJ previous = font != nullptr ? SelectObject(dc, font) : nullptr;
  GetTextExtentPoint32W(dc, text, length, &extent);
  if (previous != nullptr) SelectObject(dc, previous);
  ReleaseDC(label, dc);
  RECT place;
  GetWindowRect(label, &place);
  MapWindowPoints(nullptr, GetParent(label), reinterpret_cast<POINT*>(&place), 2);
  const int width = std::max<int>(extent.cx, 1);
  const bool right_aligned = (GetWindowLongA(label, GWL_STYLE) & SS_TYPEMASK) == SS_RIGHT;
  const int left = right_aligned ? place.right - width : place.left;
  MoveWindow(label, left, place.top, width, place.bottom - place.top, TRUE);
}

LRESULT CALLBACK FormProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  TfrmWait* form = FormOf(window);
  switch (message) {
    case WM_COMMAND:
      if (LOWORD(wparam) == kBtnStop && HIWORD(wparam) == BN_CLICKED && form != nullptr) {
        form->BtnStopClick();
        return 0;
      }
      break;
    case WM_CLOSE:  // a close only hides the window
      if (form != nullptr) form->FormClose();
      return 0;
    case WM_SYSCHAR:  // Alt+X, the stop button's accelerator
      if (IsStopAccelerator(wparam)) {
        if (form != nullptr && IsWindowVisible(window)) form->BtnStopClick();
        return 0;
      }
      break;
    case WM_CTLCOLORSTATIC: {
      HDC dc = reinterpret_cast<HDC>(wparam);
      bool is_label3 = GetDlgCtrlID(reinterpret_cast<HWND>(lparam)) == kLabel3;
      SetTextColor(dc, is_label3 ? kNavy : GetSysColor(COLOR_WINDOWTEXT));
      SetBkColor(dc, RGB(255, 255, 255));
      return reinterpret_cast<LRESULT>(GetStockObject(WHITE_BRUSH));
    }
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lparam);
      if (item->CtlID == kBtnStop) {
        DrawStopButton(*item);
        return TRUE;
      }
      break;
    }
    default:
      break;
  }
  return DefWindowProcA(window, message, wparam, lparam);
}

bool RegisterFormClass() {
  WNDCLASSEXA form_class = {};
  form_class.cbSize = sizeof(form_class);
  form_class.lpfnWndProc = FormProcedure;
  form_class.hInstance = ThisModule();
  form_class.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
  form_class.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  form_class.lpszClassName = kFormClass;
  return RegisterClassExA(&form_class) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

}  // namespace

struct TfrmWait::Window {
  HWND form = nullptr;
  HFONT font = nullptr;
};

TfrmWait::TfrmWait() : window_(std::make_unique<Window>()) {
  INITCOMMONCONTROLSEX common_controls = {sizeof(common_controls), ICC_PROGRESS_CLASS};
  InitCommonControlsEx(&common_controls);
  if (!RegisterFormClass()) return;

  // A single fixed border without title-bar icons, on top of other windows,
  // centred on the screen.
  const DWORD style = WS_CAPTION | WS_CLIPCHILDREN;
  const DWORD extended_style = WS_EX_TOPMOST;
  RECT frame = {0, 0, kClientWidth, kClientHeight};
  AdjustWindowRectEx(&frame, style, FALSE, extended_style);
  int width = frame.right - frame.left;
  int height = frame.bottom - frame.top;
  int left = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
  int top = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
  window_->form = CreateWindowExA(extended_style, kFormClass, kFormCaption, style, left, top,
                                  width, height, nullptr, nullptr, ThisModule(), nullptr);
  if (window_->form == nullptr) return;
  SetWindowLongPtrA(window_->form, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));

  window_->font = CreateFontA(-kFontHeight, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                              SHIFTJIS_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                              DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                              std::string("ＭＳ Ｐゴシック"_sj).c_str());
  for (const Control& control : kControls) {
    std::string text(control.text);
    HWND child = CreateWindowExA(0, control.window_class, text.c_str(),
                                 WS_CHILD | WS_VISIBLE | control.style, control.left,
                                 control.top, control.width, control.height, window_->form,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(control.id)),
                                 ThisModule(), nullptr);
    if (child != nullptr && window_->font != nullptr) {
      SendMessageA(child, WM_SETFONT, reinterpret_cast<WPARAM>(window_->font), FALSE);
    }
    if (child != nullptr && control.id == kBtnStop) {
      auto previous = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(
          child, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&StopButtonProcedure)));
      if (button_procedure == nullptr) button_procedure = previous;
    }
  }
  SendDlgItemMessageA(window_->form, kProgressBar, PBM_SETRANGE32, 0, 100);
  SendDlgItemMessageA(window_->form, kProgressBar, PBM_SETPOS, 0, 0);
}

TfrmWait::~TfrmWait() {
  HideForm();
  if (window_->form != nullptr) {
    SetWindowLongPtrA(window_->form, GWLP_USERDATA, 0);
    DestroyWindow(window_->form);
  }
  if (window_->font != nullptr) DeleteObject(window_->font);
}

void TfrmWait::Close() {
  if (window_->form != nullptr) {
    SendMessageA(window_->form, WM_CLOSE, 0, 0);
  } else {
    FormClose();
  }
}

// Centred on the screen as it is now, on top, active, with the keyboard
// focus on the form itself so that Alt+X reaches it.
void TfrmWait::ShowForm() {
  if (window_->form == nullptr) return;
  if (dialog_hook == nullptr) {
    dialog_hook = SetWindowsHookExA(WH_CBT, DialogsOnTop, nullptr, GetCurrentThreadId());
  }
  RECT frame;
  GetWindowRect(window_->form, &frame);
  int width = frame.right - frame.left;
  int height = frame.bottom - frame.top;
  SetWindowPos(window_->form, HWND_TOPMOST, (GetSystemMetrics(SM_CXSCREEN) - width) / 2,
               (GetSystemMetrics(SM_CYSCREEN) - height) / 2, 0, 0, SWP_NOSIZE);
  FitLabelToText(GetDlgItem(window_->form, kLabel3), window_->font);
  ShowWindow(window_->form, SW_SHOWNORMAL);
  SetForegroundWindow(window_->form);
  SetFocus(window_->form);
  UpdateWindow(window_->form);
}

void TfrmWait::HideForm() {
  if (window_->form != nullptr) ShowWindow(window_->form, SW_HIDE);
  if (dialog_hook != nullptr) {
    UnhookWindowsHookEx(dialog_hook);
    dialog_hook = nullptr;
  }
}

void TfrmWait::UpdateProgressControls() {
  if (window_->form == nullptr) return;
  SetDlgItemTextA(window_->form, kLblCount, CountText().c_str());
  FitLabelToText(GetDlgItem(window_->form, kLblCount), window_->font);
  SendDlgItemMessageA(window_->form, kProgressBar, PBM_SETPOS, Position(), 0);
}

void UnloadWaitWindow() {
  DestroyWaitWindow();
  UnregisterClassA(kFormClass, ThisModule());
}

}  // namespace orvel
