// SPDX-License-Identifier: MIT
// The rename on Windows: the pass's MoveFileA on byte names in the ANSI
// code page, and the undo's through a handle of the entry, by its wide name.
#include <windows.h>

#include <cstring>
#include <vector>

#include "folder.h"
#include "rename.h"
#include "windows_names.h"
#include "windows_text.h"

const std::int32_t kNameTaken = ERROR_ALREADY_EXISTS;

namespace {

// The error of the call just made, as a status cell holds it.
std::int32_t LastError() { return static_cast<std::int32_t>(GetLastError()); }

std::wstring Wide(std::string_view utf8) {
  const Converted<std::wstring> wide = WideFromUtf8(utf8);
  return wide ? wide.text : std::wstring();
}

}  // namespace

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

std::int32_t RenameBackByHandle(const std::wstring& from, const std::wstring& to,
                                const EntryIdentity& expected, bool stable) {
  // No sharing of delete access: while the handle is open, no other process
  // can rename or delete the entry, so the entry checked is the one renamed.
  const HANDLE entry = CreateFileW(
      from.c_str(), DELETE | FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (entry == INVALID_HANDLE_VALUE) return static_cast<std::int32_t>(GetLastError());
  if (!SameEntry(IdentifyHandle(entry), expected, stable)) {
    CloseHandle(entry);
    return kNotTheEntry;
  }
  // A bare name, with no root: renamed within its own folder.
  std::vector<unsigned char> buffer(sizeof(FILE_RENAME_INFO) + to.size() * sizeof(wchar_t));
  auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  rename->ReplaceIfExists = FALSE;
  rename->RootDirectory = nullptr;
  rename->FileNameLength = static_cast<DWORD>(to.size() * sizeof(wchar_t));
  std::memcpy(rename->FileName, to.c_str(), (to.size() + 1) * sizeof(wchar_t));
  const bool renamed = SetFileInformationByHandle(entry, FileRenameInfo, rename,
                                                  static_cast<DWORD>(buffer.size())) != 0;
  const DWORD error = renamed ? 0 : GetLastError();
  CloseHandle(entry);
  return static_cast<std::int32_t>(error);
}

std::int32_t RenameBack(std::string_view from, std::string_view to, const EntryIdentity& expected,
                        bool stable) {
  const std::wstring wide_from = Wide(from), wide_to = Wide(to);
  if (wide_from.empty() || wide_to.empty()) return ERROR_INVALID_NAME;
  return RenameBackByHandle(wide_from, wide_to, expected, stable);
}
