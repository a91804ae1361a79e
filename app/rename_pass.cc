// SPDX-License-Identifier: MIT
#include "rename_pass.h"

#include "cleaning.h"
#include "platform.h"

void RenamePass() noexcept {
  // Fixed storage for the whole run: the open search with the name it
  // yielded last, and the working copy that becomes the new name.
  static DirectorySearch search;
  static NameString working;

  OpenSearch(search);
  while (SearchStatus == 0) {
    working = search.name;
    CleanName(working);
    // Asked for even when the name is already clean: the rename then fails
    // or does nothing, and the entry keeps its name either way.
    RenameEntry(search.name, working);
    TakeIoStatus();  // a failed rename is passed over
    FindNextEntry(search);
  }
  CloseSearch(search);
  EndProcess(0);
}
