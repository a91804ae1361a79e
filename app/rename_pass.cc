// SPDX-License-Identifier: MIT
#include "rename_pass.h"

void RenamePass() noexcept {
  NoObserver none;
  RunPass(none);
  // Must not return: RenamePass is declared [[noreturn]], so returning would be undefined.
  EndProcess(0);
}
