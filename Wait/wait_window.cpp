// The parts of the progress window that every platform shares: the stop
// flag, the latest run's window, the count it shows and the per-code step.
#include "Wait/wait_window.h"

#include <memory>
#include <string>

#include "platform/platform.h"

namespace orvel {

namespace {

bool stop_flag = false;
Platform* window_platform = nullptr;

std::unique_ptr<TfrmWait>& CurrentWindow() {
  static auto* const window = new std::unique_ptr<TfrmWait>();
  return *window;
}

void DeliverMessages(Platform& platform) {
  if (platform.DeliverPendingMessages() && CurrentWindow() != nullptr) {
    CurrentWindow()->BtnStopClick();
  }
}

}  // namespace

void TfrmWait::BtnStopClick() {
  stop_flag = true;
  Close();
}

void TfrmWait::FormClose() {
  if (window_platform != nullptr) window_platform->DeliverPendingMessages();
  Hide();
}

void TfrmWait::Show() {
  shown_ = true;
  ShowForm();
}

void TfrmWait::Hide() {
  shown_ = false;
  HideForm();
}

void TfrmWait::ShowProgress(int index, int count) {
  if (count <= 0) return;
  count_text_ = std::to_string(index) + "/" + std::to_string(count);
  position_ = static_cast<int>(static_cast<long long>(index) * 100 / count);
  UpdateProgressControls();
}

bool StopRequested() { return stop_flag; }

void ClearStopRequest() { stop_flag = false; }

TfrmWait& CreateWaitWindow(Platform& platform, bool shown) {
  window_platform = &platform;
  CurrentWindow().reset();
  CurrentWindow() = std::make_unique<TfrmWait>();
  if (shown) CurrentWindow()->Show();
  return *CurrentWindow();
}

const TfrmWait* LatestWaitWindow() { return CurrentWindow().get(); }

void HideWaitWindow() {
  if (CurrentWindow() != nullptr && CurrentWindow()->IsShown()) CurrentWindow()->Hide();
}

void DestroyWaitWindow() { CurrentWindow().reset(); }

// A hidden window keeps "-/-" and its bar at 0: only a window the person
// sees is kept up to date.
void PerCodeStep(Platform& platform, int index, int count) {
  if (CurrentWindow() != nullptr && CurrentWindow()->IsShown()) {
    CurrentWindow()->ShowProgress(index, count);
  }
  DeliverMessages(platform);
}

bool StopRequestedDuringDownload(Platform& platform) {
  DeliverMessages(platform);
  return StopRequested();
}

}  // namespace orvel
