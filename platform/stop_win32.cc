// SPDX-License-Identifier: MIT
#include <windows.h>

#include <atomic>

#include "stop.h"

namespace {

std::atomic<bool> asked{false};
// Set once the stop is recorded, for a handler that must wait for it.
HANDLE recorded = nullptr;

// How long the handler of a closed window waits for the stop's record:
// Windows ends the process 5 seconds after the event whatever it does.
constexpr DWORD kCloseWait = 4500;

}  // namespace

int __stdcall StopHandler(unsigned long event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT: asked = true; return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      // The process ends soon after this returns: it returns once the
      // rename in hand and the stop are recorded.
      asked = true;
      if (recorded) WaitForSingleObject(recorded, kCloseWait);
      return TRUE;
    default: return FALSE;
  }
}

void CatchStop() noexcept {
  if (recorded == nullptr) recorded = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  SetConsoleCtrlHandler(StopHandler, TRUE);
}

bool StopAsked() noexcept { return asked; }

void ReleaseStop() noexcept {
  SetConsoleCtrlHandler(StopHandler, FALSE);
  if (recorded) SetEvent(recorded);
}
