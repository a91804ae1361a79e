// SPDX-License-Identifier: MIT
// Alone in its file, so that a test program's own SearchListsAgain is
// linked instead of this one.
#include "search_seam.h"

bool SearchListsAgain() noexcept { return false; }
