// SPDX-License-Identifier: MIT
#include <signal.h>

#include <csignal>

#include "stop.h"

namespace {

volatile std::sig_atomic_t asked = 0;

extern "C" void OnStop(int) { asked = 1; }

constexpr int kSignals[] = {SIGINT, SIGTERM};
struct sigaction before[2];  // each signal's action before CatchStop
bool caught = false;

}  // namespace

void CatchStop() noexcept {
  struct sigaction action {};
  action.sa_handler = OnStop;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;  // a call in hand goes on: the work looks between renames
  for (int i = 0; i < 2; ++i) {
    sigaction(kSignals[i], nullptr, &before[i]);
    // A signal ignored when the program began (nohup, a background job of
    // a shell without job control) stays ignored.
    if (before[i].sa_handler != SIG_IGN) sigaction(kSignals[i], &action, nullptr);
  }
  caught = true;
}

bool StopAsked() noexcept { return asked != 0; }

void ReleaseStop() noexcept {
  if (!caught) return;
  for (int i = 0; i < 2; ++i) sigaction(kSignals[i], &before[i], nullptr);
  caught = false;
}
