// SPDX-License-Identifier: MIT
#include <signal.h>

#include <csignal>
#include <iterator>

#include "stop.h"

namespace {

volatile std::sig_atomic_t asked = 0;

extern "C" void OnStop(int) { asked = 1; }

// SIGHUP: the terminal closed, as a file manager's window is.
constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
struct sigaction before[std::size(kSignals)];  // each signal's action before CatchStop
bool caught = false;

}  // namespace

void CatchStop() noexcept {
  struct sigaction action {};
  action.sa_handler = OnStop;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;  // a call in hand goes on: the work looks between renames
  for (std::size_t i = 0; i < std::size(kSignals); ++i) {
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
  for (std::size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &before[i], nullptr);
  caught = false;
}
