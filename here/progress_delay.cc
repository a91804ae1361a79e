// SPDX-License-Identifier: MIT
// Alone in its file, so that a test program's own ProgressDelay is linked
// instead (progress_delay_none.cc).
#include "progress.h"

std::chrono::milliseconds ProgressDelay() noexcept { return std::chrono::milliseconds(1000); }
