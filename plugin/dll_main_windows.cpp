// The plug-in library's entry point on Windows; built into orvel.dll only,
// not into the core that test programs link.
#include <windows.h>

#include "Wait/wait_window.h"

// The progress window's procedure lives in this library, so the window must
// go before the library is unloaded (not at process exit, when the window
// system is already being torn down).
extern "C" BOOL WINAPI DllMain(HINSTANCE /*instance*/, DWORD reason, LPVOID reserved) {
  if (reason == DLL_PROCESS_DETACH && reserved == nullptr) orvel::UnloadWaitWindow();
  return TRUE;
}
