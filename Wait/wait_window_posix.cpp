// The progress window where there is no window system: a plain object whose
// stop button is clicked by a stop request (SIGINT or SIGTERM).
#include "Wait/wait_window.h"

namespace orvel {

struct TfrmWait::Window {};

TfrmWait::TfrmWait() = default;

TfrmWait::~TfrmWait() = default;

void TfrmWait::Close() { FormClose(); }

void TfrmWait::ShowForm() {}

void TfrmWait::HideForm() {}

void TfrmWait::UpdateProgressControls() {}

}  // namespace orvel
