// SPDX-License-Identifier: MIT
// The progress line from the first entry on, for the tests of a short pass.
#include "progress.h"

std::chrono::milliseconds ProgressDelay() noexcept { return std::chrono::milliseconds(0); }
