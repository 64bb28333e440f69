// The progress window, made for every run, and the stop flag that its stop
// button sets. The per-code step delivers pending window messages.
#ifndef ORVEL_WAIT_WAIT_WINDOW_H_
#define ORVEL_WAIT_WAIT_WINDOW_H_

#include <memory>
#include <string>

namespace orvel {

class Platform;

// The progress window. Hidden unless the person asked to see it; its stop
// button is what counts. On Windows it is a real window
// (wait_window_windows.cpp); elsewhere a plain object (wait_window_posix.cpp).
class TfrmWait {
 public:
  TfrmWait();  // hidden, "-/-", the bar at 0
  TfrmWait(const TfrmWait&) = delete;
  TfrmWait& operator=(const TfrmWait&) = delete;
  ~TfrmWait();

  // The stop button: sets the stop flag, then closes the window.
  void BtnStopClick();
  // Closing only hides the window, after delivering pending messages.
  void FormClose();

  // Centred on the screen, on top of other windows.
  void Show();
  void Hide();
  // The count label "index/count" and the bar at index * 100 / count.
  void ShowProgress(int index, int count);

  bool IsShown() const { return shown_; }
  const std::string& CountText() const { return count_text_; }
  int Position() const { return position_; }

 private:
  struct Window;  // the window system's window, where there is one

  void Close();  // ends in FormClose
  // The window system's side of Show, Hide and ShowProgress.
  void ShowForm();
  void HideForm();
  void UpdateProgressControls();

  std::unique_ptr<Window> window_;
  bool shown_ = false;
  std::string count_text_ = "-/-";
  int position_ = 0;
};

// The stop flag: false when the library is loaded.
bool StopRequested();
// Clears the stop flag; called when a run starts, so that a stop ends only
// the run in which it was requested.
void ClearStopRequest();

// Makes a new window for a run, shown when `shown`, else hidden for the
// whole run; it replaces the previous run's.
TfrmWait& CreateWaitWindow(Platform& platform, bool shown = false);

// The latest run's window, if any.
const TfrmWait* LatestWaitWindow();

// Hides the latest run's window: a run ends with its window out of sight,
// on every way out.
void HideWaitWindow();

// Destroys the latest run's window: its window procedure must not outlive
// the library.
void DestroyWaitWindow();

// On Windows, when the library is unloaded: destroys the latest run's window
// and unregisters the window class, both of which name the library's window
// procedure.
void UnloadWaitWindow();

// Called before each code (1-based `index` of `count`): a shown window shows
// the count; then the pending window messages are delivered, and a stop
// request among them clicks the stop button.
void PerCodeStep(Platform& platform, int index, int count);

// Asked while a download waits: the window's messages are delivered (so
// that a shown window repaints and its stop button is seen) and a stop
// request is taken as at the per-code step; answers whether the stop flag is
// set.
bool StopRequestedDuringDownload(Platform& platform);

}  // namespace orvel

#endif  // ORVEL_WAIT_WAIT_WINDOW_H_
