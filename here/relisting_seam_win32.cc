// SPDX-License-Identifier: MIT
// For nametidy-here-relisting, a test program: the search of its pass (the
// third of a tidy, after the preview's listing and the one taken once the
// answer is in) lists the folder once more at its end; the listings do not.
#include "search_seam.h"

bool SearchListsAgain() noexcept {
  static int ends = 0;
  return ++ends == 3;
}
