// SPDX-License-Identifier: MIT
#include "rename_back_win32.h"

#include <windows.h>

#include <cstring>
#include <vector>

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
