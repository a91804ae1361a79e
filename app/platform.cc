// SPDX-License-Identifier: MIT
#include "platform.h"

#include <cstdlib>
#include <utility>

#include "platform_rename.h"

thread_local std::int32_t SearchStatus = 0;
thread_local std::int32_t IoStatus = 0;

void RenameEntry(const NameString& old_name, const NameString& new_name) noexcept {
  NameString stored = new_name;
  StoreAs(stored);
  // A name is never free for the entry that bears it, so a rename onto the
  // same name can only fail: the platform would say the name is taken (or
  // that the entry has gone), and so does this, without the system call
  // and before any other check. On a tidy directory that call was most of
  // the pass's time.
  std::int32_t error =
      ViewName(old_name) == ViewName(stored) ? kNameTaken : RefuseRename(old_name, stored);
  if (error == 0) error = MoveEntry(old_name, stored);
  if (error != 0) IoStatus = error;
}

std::int32_t TakeIoStatus() noexcept { return std::exchange(IoStatus, 0); }

// exit runs the runtime's exit procedures, which close the standard streams
// (nothing is ever written to them), then ends the process: through
// ExitProcess on Windows.
void EndProcess(int status) noexcept { std::exit(status); }
