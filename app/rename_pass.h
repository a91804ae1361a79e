// SPDX-License-Identifier: MIT
// The tool's whole work: one pass over the working directory.
#pragma once

#include "cleaning.h"
#include "console.h"
#include "folder.h"
#include "rename.h"

// Renames every entry of the working directory to its cleaned name, never
// replacing an existing entry and passing over failed renames in silence,
// then ends the process with status 0.
[[noreturn]] void RenamePass() noexcept;

// The loop of the pass, without the end of the process: every entry the
// search yields, an entry listed again under its new name included, is
// cleaned and renamed, and `observer` is told of each rename (see
// RenameEntry). With NoObserver this is the pass of RenamePass exactly.
template <class Observer>
void RunPass(Observer& observer) noexcept {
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
    RenameEntry(search.name, working, observer);
    TakeIoStatus();  // a failed rename is passed over
    FindNextEntry(search);
  }
  CloseSearch(search);
}
