// SPDX-License-Identifier: MIT
#include "rename.h"

#include <utility>

constinit thread_local std::int32_t IoStatus = 0;

void RenameEntry(const NameString& old_name, const NameString& new_name) noexcept {
  NoObserver none;
  RenameEntry(old_name, new_name, none);
}

std::int32_t TakeIoStatus() noexcept { return std::exchange(IoStatus, 0); }
