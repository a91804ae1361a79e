// SPDX-License-Identifier: MIT
#include "console.h"

#include <cstdlib>

// exit runs the runtime's exit procedures, which close the standard streams
// (nothing is ever written to them), then ends the process: through
// ExitProcess on Windows.
void EndProcess(int status) noexcept { std::exit(status); }
