// SPDX-License-Identifier: MIT
#include "platform.h"

#include <cstdlib>
#include <utility>

constinit thread_local std::int32_t SearchStatus = 0;
constinit thread_local std::int32_t IoStatus = 0;

void RenameEntry(const NameString& old_name, const NameString& new_name) noexcept {
  NoObserver none;
  RenameEntry(old_name, new_name, none);
}

std::int32_t TakeIoStatus() noexcept { return std::exchange(IoStatus, 0); }

// exit runs the runtime's exit procedures, which close the standard streams
// (nothing is ever written to them), then ends the process: through
// ExitProcess on Windows.
void EndProcess(int status) noexcept { std::exit(status); }
