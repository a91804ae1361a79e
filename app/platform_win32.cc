// SPDX-License-Identifier: MIT
// The platform layer on Windows: FindFirstFileA/FindNextFileA over "*" and
// MoveFileA, all on byte names in the process's ANSI code page.
#include <windows.h>

#include "platform.h"

const std::int32_t kNoMoreEntries = ERROR_NO_MORE_FILES;

namespace {

HANDLE Handle(const DirectorySearch& search) { return static_cast<HANDLE>(search.handle); }

// The error of the call just made, as a status cell holds it.
std::int32_t LastError() { return static_cast<std::int32_t>(GetLastError()); }

}  // namespace

void OpenSearch(DirectorySearch& search) noexcept {
  // FindFirstFileA takes no attribute selection: it lists every entry,
  // hidden, system, read-only and directory entries alike.
  WIN32_FIND_DATAA found;
  const HANDLE handle = FindFirstFileA("*", &found);
  if (handle == INVALID_HANDLE_VALUE) {
    SearchStatus = LastError();
    search.handle = nullptr;
    return;
  }
  search.handle = handle;
  AssignName(search.name, found.cFileName);  // the long name, not the 8.3 alias
  SearchStatus = 0;
}

void FindNextEntry(DirectorySearch& search) noexcept {
  WIN32_FIND_DATAA found;
  if (!FindNextFileA(Handle(search), &found)) {
    SearchStatus = LastError();  // kNoMoreEntries at the end
    return;
  }
  AssignName(search.name, found.cFileName);
  SearchStatus = 0;
}

void CloseSearch(DirectorySearch& search) noexcept {
  SearchStatus = 0;
  if (search.handle == nullptr) return;
  if (!FindClose(Handle(search))) SearchStatus = LastError();
  search.handle = nullptr;
}

void RenameEntry(const NameString& old_name, const NameString& new_name) noexcept {
  // A name is never free for the entry that bears it: a rename onto the
  // same name fails at once, without the call.
  if (ViewName(old_name) == ViewName(new_name)) {
    IoStatus = ERROR_ALREADY_EXISTS;
    return;
  }
  // MoveFileA fails with ERROR_ALREADY_EXISTS rather than replace.
  const auto from = TerminatedName(old_name);
  const auto to = TerminatedName(new_name);
  if (!MoveFileA(from.data(), to.data())) IoStatus = LastError();
}
