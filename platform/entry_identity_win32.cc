// SPDX-License-Identifier: MIT
// Identities on Windows: the volume serial and the file ID, read through a
// handle opened for attributes alone (which never blocks or locks the
// entry), the creation time as the birth time.
#include <windows.h>

#include <cstring>
#include <string_view>

#include "entry_identity.h"
#include "folder.h"
#include "windows_text.h"

namespace {

std::int64_t UnixSeconds(const FILETIME& time, std::uint32_t& nanoseconds) {
  const std::uint64_t ticks = (std::uint64_t{time.dwHighDateTime} << 32) | time.dwLowDateTime;
  nanoseconds = static_cast<std::uint32_t>(ticks % 10000000u) * 100u;
  return static_cast<std::int64_t>(ticks / 10000000u) - 11644473600;
}

// What opening an entry for its attributes alone asks for: every sharing,
// a folder as well as a file, and a link itself rather than what it names.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
constexpr DWORD kEntryItself = FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT;

// The identity of the entry open as `handle`, which it then closes; none
// where the entry could not be opened.
EntryIdentity IdentityOfOpened(HANDLE handle) noexcept {
  if (handle == INVALID_HANDLE_VALUE) return {};
  const EntryIdentity identity = IdentifyHandle(handle);
  CloseHandle(handle);
  return identity;
}

}  // namespace

EntryIdentity IdentifyHandle(void* handle) noexcept {
  EntryIdentity identity;
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(static_cast<HANDLE>(handle), &info)) return identity;
  identity.known = true;
  identity.kind = (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) ? EntryKind::kSymlink
                  : (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)   ? EntryKind::kDirectory
                                                                         : EntryKind::kFile;
  identity.device = info.dwVolumeSerialNumber;
  identity.serial = (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
  // The 128-bit ID where the system has it (ReFS needs all of it).
  FILE_ID_INFO id;
  if (GetFileInformationByHandleEx(static_cast<HANDLE>(handle), FileIdInfo, &id, sizeof id)) {
    identity.device = id.VolumeSerialNumber;
    std::uint64_t halves[2];
    static_assert(sizeof halves == sizeof id.FileId.Identifier);
    std::memcpy(halves, id.FileId.Identifier, sizeof halves);
    identity.serial = halves[0];
    identity.serial_high = halves[1];
  }
  identity.has_birth = true;
  identity.birth_seconds = UnixSeconds(info.ftCreationTime, identity.birth_nanoseconds);
  identity.size = (std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
  identity.modified_seconds = UnixSeconds(info.ftLastWriteTime, identity.modified_nanoseconds);
  return identity;
}

EntryIdentity IdentifyEntry(const NameString& name) noexcept {
  // The name as the pass gave it to MoveFileA: bytes of the ANSI code page.
  return IdentityOfOpened(CreateFileA(TerminatedName(name).data(), FILE_READ_ATTRIBUTES, kShareAll,
                                      nullptr, OPEN_EXISTING, kEntryItself, nullptr));
}

EntryIdentity IdentifyNamed(std::string_view name) {
  const Converted<std::wstring> wide = WideFromUtf8(name);
  if (!wide || wide.text.empty()) return {};
  return IdentityOfOpened(CreateFileW(wide.text.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr,
                                      OPEN_EXISTING, kEntryItself, nullptr));
}

EntryIdentity IdentifyFolderAt(const std::string& path) { return IdentifyNamed(path); }

// The volume serial, as the identity of an entry on the volume holds it; a
// file ID is never given again, so no generation is needed.
FolderMarks MarksOfFolder() { return {.file_system = IdentifyNamed(".").device}; }

FolderMarks MarksOfFolderAt(const std::string& path) {
  return {.file_system = IdentifyNamed(path).device};
}

bool IdentitiesStable() noexcept {
  // On FAT and exFAT the file ID is where the directory entry lies: a
  // rename may change it, and another entry may take it.
  wchar_t volume[MAX_PATH + 1];
  wchar_t file_system[MAX_PATH + 1];
  if (!GetVolumePathNameW(L".", volume, MAX_PATH + 1) ||
      !GetVolumeInformationW(volume, nullptr, 0, nullptr, nullptr, nullptr, file_system,
                             MAX_PATH + 1))
    return false;
  const std::wstring_view name = file_system;
  return name != L"FAT" && name != L"FAT32" && name != L"exFAT";
}
