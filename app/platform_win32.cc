// SPDX-License-Identifier: MIT
// The platform layer on Windows: FindFirstFileA/FindNextFileA over "*" and
// MoveFileA, all on byte names in the process's ANSI code page.
#include <windows.h>

#include <cstring>
#include <string_view>

#include "platform.h"
#include "platform_rename.h"
#include "windows_names.h"

const std::int32_t kNoMoreEntries = ERROR_NO_MORE_FILES;
const std::int32_t kNameTaken = ERROR_ALREADY_EXISTS;

namespace {

HANDLE Handle(const DirectorySearch& search) { return static_cast<HANDLE>(search.handle); }

// The error of the call just made, as a status cell holds it.
std::int32_t LastError() { return static_cast<std::int32_t>(GetLastError()); }

// The long name of a found entry (not the 8.3 alias), read no further than
// its array, and cut to kNameCapacity bytes.
void AssignFoundName(NameString& name, const WIN32_FIND_DATAA& found) {
  AssignName(name, {found.cFileName, strnlen(found.cFileName, std::size(found.cFileName))});
}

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
  AssignFoundName(search.name, found);
  SearchStatus = 0;
}

// FindNextFileA lists no file ID.
std::uint64_t SearchSerial(const DirectorySearch&) noexcept { return 0; }

void FindNextEntry(DirectorySearch& search) noexcept {
  WIN32_FIND_DATAA found;
  if (!FindNextFileA(Handle(search), &found)) {
    SearchStatus = LastError();  // kNoMoreEntries at the end
    return;
  }
  AssignFoundName(search.name, found);
  SearchStatus = 0;
}

void CloseSearch(DirectorySearch& search) noexcept {
  SearchStatus = 0;
  if (search.handle == nullptr) return;
  if (!FindClose(Handle(search))) SearchStatus = LastError();
  search.handle = nullptr;
}

// Win32 drops the trailing spaces and dots of a name it is given.
void StoreAs(NameString& new_name) noexcept {
  new_name.length =
      static_cast<std::uint8_t>(WithoutTrailingSpacesAndDots(ViewName(new_name)).size());
}

// MoveFileA resolves a name against the working directory as a path, in the
// ANSI code page. Where that page lacks a character, the listing gave its
// look-alike ("best fit": U+FF3C comes as '\', U+FF1A as ':'), so a listed
// name can be a path to another directory, or a device. Such a rename is
// refused without the call, and so is one whose old name Win32 would read
// as another entry's (a trailing space or dot) or whose new name, as
// stored, would be a device.
std::int32_t RefuseRename(const NameString& old_name, const NameString& new_name) noexcept {
  return FindRenameFault(ViewName(old_name), ViewName(new_name), DecodeAnsiCodePage)
             ? ERROR_INVALID_NAME
             : 0;
}

// MoveFileA fails with ERROR_ALREADY_EXISTS rather than replace.
std::int32_t MoveEntry(const NameString& old_name, const NameString& new_name) noexcept {
  return MoveFileA(TerminatedName(old_name).data(), TerminatedName(new_name).data()) ? 0
                                                                                     : LastError();
}
