// SPDX-License-Identifier: MIT
// Folders on Windows: the pass's search, FindFirstFileA/FindNextFileA over
// "*" on byte names in the process's ANSI code page, and the folders
// entered and named with the wide calls.
#include <windows.h>

#include <cstring>
#include <string_view>

#include "folder.h"
#include "search_seam.h"
#include "windows_text.h"

const std::int32_t kNoMoreEntries = ERROR_NO_MORE_FILES;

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
    if (SearchStatus == kNoMoreEntries && SearchListsAgain()) {
      FindClose(Handle(search));
      OpenSearch(search);
    }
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

std::int32_t EnterDirectory(const char* dir) {
  // In UTF-16, as EnterFolder: SetCurrentDirectoryA takes no path of
  // MAX_PATH characters or more, where the W call may.
  const Converted<std::wstring> wide = WideFromAnsi(dir);
  if (!wide) return static_cast<std::int32_t>(wide.error);
  if (wide.text.empty()) return ERROR_PATH_NOT_FOUND;
  return SetCurrentDirectoryW(wide.text.c_str()) ? 0 : static_cast<std::int32_t>(GetLastError());
}

std::int32_t EnterFolder(const std::string& folder) {
  const Converted<std::wstring> wide = WideFromUtf8(folder);
  if (!wide) return static_cast<std::int32_t>(wide.error);
  if (wide.text.empty()) return ERROR_PATH_NOT_FOUND;
  return SetCurrentDirectoryW(wide.text.c_str()) ? 0 : static_cast<std::int32_t>(GetLastError());
}

WorkingDirectory::WorkingDirectory() {
  const DWORD length = GetCurrentDirectoryW(0, nullptr);
  path_.resize(length);
  path_.resize(GetCurrentDirectoryW(length, path_.data()));
}
WorkingDirectory::~WorkingDirectory() = default;
bool WorkingDirectory::Return() const {
  return !path_.empty() && SetCurrentDirectoryW(path_.c_str());
}

bool EntersFolder(std::string_view name) {
  if (name == "." || name == "..") return false;
  const DWORD attributes = GetFileAttributesA(std::string(name).c_str());
  constexpr DWORD kPassedOver =
      FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_REPARSE_POINT;
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) &&
         !(attributes & kPassedOver);
}

bool DirectoryWritable() {
  // A read-only attribute on a directory does not stop renames in it on
  // Windows; what does is access, which only trying would tell. The
  // preview only reads, so it does not try.
  return true;
}

std::string RealPath(const std::string& path) { return path; }

std::string WorkingDirectoryPath() {
  const DWORD length = GetCurrentDirectoryW(0, nullptr);
  std::wstring path(length, L'\0');
  path.resize(GetCurrentDirectoryW(length, path.data()));
  const Converted<std::string> utf8 = Utf8FromWide(path);
  return utf8 && !utf8.used_default && !utf8.text.empty() ? utf8.text : ".";
}
