// SPDX-License-Identifier: MIT
// The records on Windows: %LOCALAPPDATA%\nametidy\, paths in UTF-8 turned
// into UTF-16 for the wide calls, the lock a byte range of a lock file
// locked with LockFileEx (released by the system when the process ends,
// however it ends).
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "state_files.h"
#include "state_trust.h"
#include "system_error.h"
#include "windows_text.h"

namespace {

std::wstring Wide(const std::string& utf8) {
  Converted<std::wstring> wide = WideFromUtf8(utf8);
  return wide ? std::move(wide.text) : std::wstring();
}

// Makes the folder `path` and those above it that are missing, adding each
// made to `made`: 0 or the error.
DWORD MakeFolders(const std::string& path, std::vector<std::string>& made) {
  for (std::size_t at = 1; at <= path.size(); ++at) {
    if (at < path.size() && path[at] != '\\' && path[at] != '/') continue;
    const std::string part = path.substr(0, at);
    if (part.size() <= 3 && part.size() >= 2 && part[1] == ':') continue;  // a drive
    if (part.starts_with("\\\\") && std::count(part.begin() + 2, part.end(), '\\') < 2)
      continue;  // a share's server and name
    if (CreateDirectoryW(Wide(part).c_str(), nullptr))
      made.push_back(part);
    else if (GetLastError() != ERROR_ALREADY_EXISTS)
      return GetLastError();
  }
  const DWORD attributes = GetFileAttributesW(Wide(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return GetLastError();
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? 0 : ERROR_DIRECTORY;
}

}  // namespace

const char kPathSeparator = '\\';

std::string StateFolder(const char*, const char*) {
  const DWORD length = GetEnvironmentVariableW(L"LOCALAPPDATA", nullptr, 0);
  if (length == 0) return {};
  std::wstring base(length, L'\0');
  base.resize(GetEnvironmentVariableW(L"LOCALAPPDATA", base.data(), length));
  // Only a full path: a relative one would be found from the folder tidied.
  const auto separator = [](wchar_t unit) { return unit == L'\\' || unit == L'/'; };
  const bool absolute = (base.size() >= 3 && base[1] == L':' && separator(base[2])) ||
                        (base.size() >= 2 && separator(base[0]) && separator(base[1]));
  if (!absolute) return {};
  while (base.size() > 3 && separator(base.back())) base.pop_back();
  const Converted<std::string> utf8 = Utf8FromWide(base);
  if (!utf8 || utf8.used_default) return {};
  return utf8.text + (utf8.text.ends_with('\\') ? "" : "\\") + "nametidy";
}

RecordFile::~RecordFile() {
  if (fd_ >= 0) CloseHandle(reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(fd_)));
}

namespace {
int AsDescriptor(HANDLE handle) {
  return static_cast<int>(reinterpret_cast<std::intptr_t>(handle));
}
HANDLE AsHandle(int fd) { return reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(fd)); }
}  // namespace

std::string RecordFile::Create(const std::string& path) {
  // Readable by others (Notepad, a backup) while it is written, never
  // deleted or renamed meanwhile.
  const HANDLE file =
      CreateFileW(Wide(path).c_str(), FILE_APPEND_DATA | FILE_READ_ATTRIBUTES | SYNCHRONIZE,
                  FILE_SHARE_READ, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE)
    return SystemError{static_cast<std::int32_t>(GetLastError()), "CreateFileW",
                       "cannot make " + path}
        .Describe();
  fd_ = AsDescriptor(file);
  size_ = 0;
  return {};
}

std::string RecordFile::OpenToAppend(const std::string& path, std::size_t whole) {
  const HANDLE file =
      CreateFileW(Wide(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE)
    return SystemError{static_cast<std::int32_t>(GetLastError()), "CreateFileW",
                       "cannot write " + path}
        .Describe();
  fd_ = AsDescriptor(file);
  LARGE_INTEGER size;
  if (!GetFileSizeEx(file, &size))
    return SystemError{static_cast<std::int32_t>(GetLastError()), "GetFileSizeEx",
                       "cannot write " + path}
        .Describe();
  LARGE_INTEGER at;
  at.QuadPart = std::min<LONGLONG>(size.QuadPart, static_cast<LONGLONG>(whole));
  if (!SetFilePointerEx(file, at, nullptr, FILE_BEGIN) ||
      (size.QuadPart > at.QuadPart && !SetEndOfFile(file)))
    return SystemError{static_cast<std::int32_t>(GetLastError()), "SetEndOfFile",
                       "cannot write " + path}
        .Describe();
  size_ = static_cast<std::uint64_t>(at.QuadPart);
  return {};
}

bool RecordFile::TruncateTo(std::uint64_t size) noexcept {
  LARGE_INTEGER at;
  at.QuadPart = static_cast<LONGLONG>(size);
  if (!SetFilePointerEx(AsHandle(fd_), at, nullptr, FILE_BEGIN) || !SetEndOfFile(AsHandle(fd_)))
    return Failed(static_cast<std::int32_t>(GetLastError()));
  size_ = size;
  return true;
}

RecordFile::Reserved RecordFile::Reserve(std::uint64_t bytes) noexcept {
  // The allocation may run past the end of the file, which stays where it is.
  FILE_ALLOCATION_INFO allocation;
  allocation.AllocationSize.QuadPart = static_cast<LONGLONG>(size_ + bytes);
  if (SetFileInformationByHandle(AsHandle(fd_), FileAllocationInfo, &allocation, sizeof allocation))
    return Reserved::kDone;
  const DWORD error = GetLastError();
  // Wine has no allocation size (ERROR_CALL_NOT_IMPLEMENTED), nor has FAT.
  if (error == ERROR_INVALID_PARAMETER || error == ERROR_NOT_SUPPORTED ||
      error == ERROR_INVALID_FUNCTION || error == ERROR_CALL_NOT_IMPLEMENTED)
    return Reserved::kUnsupported;
  Failed(static_cast<std::int32_t>(error));
  return Reserved::kFailed;
}

std::string RecordFile::CheckAt(const std::string& path) const {
  BY_HANDLE_FILE_INFORMATION mine, there;
  LARGE_INTEGER size;
  if (!GetFileInformationByHandle(AsHandle(fd_), &mine) || !GetFileSizeEx(AsHandle(fd_), &size))
    return SystemError{static_cast<std::int32_t>(GetLastError()), "GetFileInformationByHandle",
                       "cannot be looked at"}
        .Describe();
  const HANDLE other = CreateFileW(Wide(path).c_str(), FILE_READ_ATTRIBUTES,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (other == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND
               ? "is gone"
               : SystemError{static_cast<std::int32_t>(error), "CreateFileW", "cannot be looked at"}
                     .Describe();
  }
  const bool looked = GetFileInformationByHandle(other, &there) != 0;
  CloseHandle(other);
  if (!looked)
    return SystemError{static_cast<std::int32_t>(GetLastError()), "GetFileInformationByHandle",
                       "cannot be looked at"}
        .Describe();
  if (there.dwVolumeSerialNumber != mine.dwVolumeSerialNumber ||
      there.nFileIndexHigh != mine.nFileIndexHigh || there.nFileIndexLow != mine.nFileIndexLow)
    return "is another file now";
  if (static_cast<std::uint64_t>(size.QuadPart) != size_)
    return "holds " + std::to_string(size.QuadPart) + " bytes, not the " + std::to_string(size_) +
           " written";
  return {};
}

bool RecordFile::Append(std::string_view bytes) noexcept {
  while (!bytes.empty()) {
    DWORD wrote = 0;
    const DWORD size = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
    if (!WriteFile(AsHandle(fd_), bytes.data(), size, &wrote, nullptr))
      return Failed(static_cast<std::int32_t>(GetLastError()));
    if (wrote == 0) return Failed(ERROR_DISK_FULL);
    bytes.remove_prefix(wrote);
    size_ += wrote;
  }
  return true;
}

// NTFS writes a folder's entries through its journal; a folder has no
// buffers of its own to flush.
bool RecordFile::SyncFolder() noexcept { return true; }

bool RecordFile::Sync() noexcept {
  return FlushFileBuffers(AsHandle(fd_)) || Failed(static_cast<std::int32_t>(GetLastError()));
}

FolderRecords::~FolderRecords() {
  try {
    if (!keep_) Unmake();
  } catch (...) {  // out of memory: what was made stays, as it would after a kill
  }
  if (lock_ >= 0) CloseHandle(AsHandle(lock_));  // and with it the lock
}

void FolderRecords::Unmake() {
  // The lock is let go first: a file open elsewhere (another run's, which
  // waits for it) is not deleted, and is left. Then the folders, innermost
  // first, where they are empty.
  if (made_lock_) {
    CloseHandle(AsHandle(lock_));
    lock_ = -1;
    DeleteFileW(Wide(folder_ + "\\lock").c_str());
  }
  made_lock_ = false;
  for (auto folder = made_.rbegin(); folder != made_.rend(); ++folder)
    if (!RemoveDirectoryW(Wide(*folder).c_str())) break;
  made_.clear();
}

Locking FolderRecords::Open(const std::string& state, const std::string& key, bool wait,
                            bool lock) {
  const auto failed = [](std::string problem) {
    return Locking{LockResult::kFailed, std::move(problem)};
  };
  if (const DWORD error = MakeFolders(state, made_))
    return failed(SystemError{static_cast<std::int32_t>(error), "CreateDirectoryW",
                              "cannot make the state folder " + state}
                      .Describe());
  state_ = state;
  folder_ = state + "\\" + key;
  if (const std::string wrong = WhyNotTrusted(Wide(state), true); !wrong.empty())
    return failed(state + " " + wrong);
  if (CreateDirectoryW(Wide(folder_).c_str(), nullptr))
    made_.push_back(folder_);
  else if (GetLastError() != ERROR_ALREADY_EXISTS)
    return failed(SystemError{static_cast<std::int32_t>(GetLastError()), "CreateDirectoryW",
                              "cannot make the state folder " + folder_}
                      .Describe());
  if (const std::string wrong = WhyNotTrusted(Wide(folder_), true); !wrong.empty())
    return failed(folder_ + " " + wrong);
  if (!lock) return {};
  const std::string lock_path = folder_ + "\\lock";
  const HANDLE file = CreateFileW(Wide(lock_path).c_str(), GENERIC_READ | GENERIC_WRITE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE)
    return failed(SystemError{static_cast<std::int32_t>(GetLastError()), "CreateFileW",
                              "cannot write in the state folder " + folder_}
                      .Describe());
  made_lock_ = GetLastError() != ERROR_ALREADY_EXISTS;  // OPEN_ALWAYS says which
  lock_ = AsDescriptor(file);
  if (const std::string wrong = WhyNotTrustedHandle(file, false); !wrong.empty())
    return failed(lock_path + " " + wrong);
  // The folder must take the records too, not just the lock that was there.
  const std::wstring probe = Wide(folder_ + "\\probe.tmp");
  const HANDLE made = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (made == INVALID_HANDLE_VALUE)
    return failed(SystemError{static_cast<std::int32_t>(GetLastError()), "CreateFileW",
                              "cannot write in the state folder " + folder_}
                      .Describe());
  CloseHandle(made);
  OVERLAPPED whole{};
  if (!LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | (wait ? 0 : LOCKFILE_FAIL_IMMEDIATELY), 0, 1, 0,
                  &whole)) {
    const DWORD error = GetLastError();
    if (error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING) return {LockResult::kBusy, {}};
    return failed(
        SystemError{static_cast<std::int32_t>(error), "LockFileEx", "cannot lock " + lock_path}
            .Describe());
  }
  return {};
}

std::vector<std::string> FolderRecords::Named(const std::string& key,
                                              bool (*is)(std::string_view)) const {
  const std::string folder = key.empty() ? folder_ : state_ + "\\" + key;
  std::vector<std::string> paths;
  WIN32_FIND_DATAW found;
  const HANDLE search = FindFirstFileW(Wide(folder + "\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return paths;
  do {
    const std::wstring_view wide = found.cFileName;
    if (wide.find_first_not_of(L"0123456789abcdefghijklmnopqrstuvwxyz.") != wide.npos) continue;
    const std::string name(wide.begin(), wide.end());  // ASCII, as every record's is
    if (is(name)) paths.push_back(folder + "\\" + name);
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return paths;
}

FolderRecords::StateOpening FolderRecords::OpenState(const std::string& state) {
  state_ = state;
  const DWORD attributes = GetFileAttributesW(Wide(state).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES &&
      (GetLastError() == ERROR_FILE_NOT_FOUND || GetLastError() == ERROR_PATH_NOT_FOUND))
    return {StateResult::kNone, {}};
  if (const std::string wrong = WhyNotTrusted(Wide(state), true); !wrong.empty())
    return {StateResult::kFailed, state + " " + wrong};
  return {};
}

std::vector<std::string> FolderRecords::Keys() const {
  std::vector<std::string> keys;
  WIN32_FIND_DATAW found;
  const HANDLE search = FindFirstFileW(Wide(state_ + "\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return keys;
  do {
    const std::wstring_view wide = found.cFileName;
    if (wide.find_first_not_of(L"0123456789abcdefpath-") != std::wstring_view::npos) continue;
    const std::string name(wide.begin(), wide.end());  // ASCII, as checked
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && IsKeyName(name))
      keys.push_back(name);
  } while (FindNextFileW(search, &found));
  FindClose(search);
  std::sort(keys.begin(), keys.end());
  return keys;
}

std::string FolderRecords::DeletePass(const std::string& name) {
  const std::string pass = folder_ + "\\" + name;
  if (!DeleteFileW(Wide(pass).c_str()))
    return SystemError{static_cast<std::int32_t>(GetLastError()), "DeleteFileW",
                       "cannot delete " + pass}
        .Describe();
  return {};
}

// A volume keeps its serial however it is attached: a folder's key stays.
std::vector<std::string> FolderRecords::KeysElsewhere(const EntryIdentity&) const { return {}; }

Locking FolderRecords::TakeOver(const std::string& key,
                                const std::function<bool(const std::string&)>&,
                                std::size_t& moved) {
  moved = 0;
  return {LockResult::kFailed, "the records kept under " + key + " are not taken over on Windows"};
}

std::string ReadRecordFile(const std::string& path, std::string& bytes) {
  // The entry itself, not what a reparse point names.
  const HANDLE file =
      CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE)
    return SystemError{static_cast<std::int32_t>(GetLastError()), "CreateFileW",
                       "cannot read " + path}
        .Describe();
  std::string problem;
  BY_HANDLE_FILE_INFORMATION info;
  LARGE_INTEGER size;
  if (!GetFileInformationByHandle(file, &info) || !GetFileSizeEx(file, &size)) {
    problem = SystemError{static_cast<std::int32_t>(GetLastError()), "GetFileInformationByHandle",
                          "cannot look at " + path}
                  .Describe();
  } else if (const std::string wrong = WhyNotTrustedHandle(file, false); !wrong.empty()) {
    problem = path + " " + wrong + "; it is left as it is";
  } else {
    problem = ReadWithinBound(
        path, static_cast<std::uint64_t>(size.QuadPart),
        [file](std::span<char> buffer, std::int32_t& error) -> std::int64_t {
          DWORD got = 0;
          const DWORD want = static_cast<DWORD>(std::min<std::size_t>(buffer.size(), 1u << 30));
          if (!ReadFile(file, buffer.data(), want, &got, nullptr)) {
            error = static_cast<std::int32_t>(GetLastError());
            return -1;
          }
          return got;
        },
        bytes);
  }
  CloseHandle(file);
  return problem;
}
