// SPDX-License-Identifier: MIT
// For nametidy-here-relisting, a test program: the search of its pass (the
// first of a tidy, whose listings are made with the wide calls) lists the
// folder once more at its end.
#include "search_seam.h"

bool SearchListsAgain() noexcept {
  static int ends = 0;
  return ++ends == 1;
}
