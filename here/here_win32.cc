// SPDX-License-Identifier: MIT
// nametidy-here on Windows: its arguments read whole with GetCommandLineW,
// folders entered and entries renamed back with the wide calls, and names
// kept in the record as UTF-16, turned from the bytes of the ANSI code page
// in which the pass (FindFirstFileA, MoveFileA) names them.
#include <windows.h>
// After windows.h, which it needs:
#include <io.h>
#include <shellapi.h>

#include <algorithm>
#include <cstring>

#include "here.h"
#include "here_platform.h"
#include "preview_platform.h"
#include "record_store.h"
#include "rename_back_win32.h"
#include "state_trust_win32.h"
#include "windows_text.h"

namespace {

// `wide` in UTF-8, or empty where it has no exact form there.
std::string Utf8(std::wstring_view wide) {
  const Converted<std::string> utf8 = Utf8FromWide(wide);
  return utf8 && !utf8.used_default ? utf8.text : std::string();
}

std::wstring Wide(std::string_view utf8) {
  const Converted<std::wstring> wide = WideFromUtf8(utf8);
  return wide ? wide.text : std::wstring();
}

// A record's name, UTF-16LE, in UTF-8 (a lone surrogate as U+FFFD, which
// then names no entry).
std::string FromRecord(std::string_view units) {
  std::wstring wide(units.size() / 2, L'\0');
  std::memcpy(wide.data(), units.data(), wide.size() * 2);
  const Converted<std::string> utf8 = Utf8FromWide(wide);
  return utf8 ? utf8.text : std::string();
}

}  // namespace

std::vector<std::string> ProgramArguments(int, char**) {
  std::vector<std::string> arguments;
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) return arguments;
  for (int i = 0; i < count; ++i) {
    std::u16string argument(reinterpret_cast<const char16_t*>(wide[i]));
    // A folder as Explorer passes it: "E:\" splits as E:" and is mended.
    if (i > 0 && !argument.starts_with(u"-")) argument = MendFolderArgument(std::move(argument));
    const Converted<std::string> utf8 = Utf8FromWide(
        std::wstring_view(reinterpret_cast<const wchar_t*>(argument.data()), argument.size()));
    arguments.push_back(utf8 ? utf8.text : std::string());
  }
  LocalFree(wide);
  return arguments;
}

std::int32_t EnterFolder(const std::string& folder) {
  const Converted<std::wstring> wide = WideFromUtf8(folder);
  if (!wide) return static_cast<std::int32_t>(wide.error);
  if (wide.text.empty()) return ERROR_PATH_NOT_FOUND;
  return SetCurrentDirectoryW(wide.text.c_str()) ? 0 : static_cast<std::int32_t>(GetLastError());
}

// The volume serial, as the identity of an entry on the volume holds it; a
// file ID is never given again, so no generation is needed.
FolderMarks MarksOfFolder() { return {.file_system = IdentifyNamed(".").device}; }

FolderMarks MarksOfFolderAt(const std::string& path) {
  return {.file_system = IdentifyNamed(path).device};
}

// NTFS and FAT compare names by the volume's table of capitals; the
// system's own, with which the pass's listing is compared, stands for it.
bool FolderFoldsCase() { return true; }

std::string FoldRecordedName(std::string_view name) {
  std::wstring wide = Wide(name);
  if (wide.empty()) return std::string(name);
  CharUpperBuffW(wide.data(), static_cast<DWORD>(wide.size()));
  const Converted<std::string> folded = Utf8FromWide(wide);
  return folded ? folded.text : std::string(name);
}

std::string WhyNotEntered(std::int32_t error) {
  std::string why = SystemErrorText(static_cast<std::uint32_t>(error));
  // A program without longPathAware in its manifest (these programs, whose
  // pass works with the byte-string calls) cannot work in a folder whose
  // path has MAX_PATH characters or more, whatever the system's setting.
  if (error == ERROR_FILENAME_EXCED_RANGE)
    why +=
        " (its path is longer than the 258 characters that Windows lets nametidy work in;"
        " reach the folder by a shorter path, such as a drive letter made with subst)";
  return why;
}

std::int32_t ListEntries(NameTable& names, std::vector<std::uint64_t>& serials) {
  // FindNextFileA lists no file ID.
  const std::int32_t error = ListDirectory(names);
  serials.assign(names.size(), 0);
  return error;
}

std::string ListedName(std::string_view name) {
  const Converted<std::string> ansi = AnsiFromWide(Wide(name), Fit::kStrict);
  return ansi && !ansi.used_default ? ansi.text : std::string();
}

std::string RealPath(const std::string& path) { return path; }

std::string NameBorne(std::string_view name) {
  const std::wstring wide = Wide(name);
  WIN32_FIND_DATAW found;
  const HANDLE search = wide.empty() || wide.find_first_of(L"*?") != std::wstring::npos
                            ? INVALID_HANDLE_VALUE
                            : FindFirstFileW(wide.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return std::string(name);
  FindClose(search);
  const std::string borne = Utf8(found.cFileName);
  return borne.empty() ? std::string(name) : borne;
}

std::string ShownName(std::string_view listed) {
  const Converted<std::wstring> wide = WideFromAnsi(listed);
  const Converted<std::string> utf8 = wide ? Utf8FromWide(wide.text) : Converted<std::string>{};
  return utf8 ? utf8.text : std::string(listed);
}

const bool kListedNamesNeedShowing = true;

std::string LegacyLogNaming(const std::string& path) {
  const std::string state = UserStateFolder();
  if (state.empty()) return {};
  const std::string log = state + "\\renames.log";
  const HANDLE file =
      CreateFileW(Wide(log).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) return {};
  // Only the user's own log is read, and no more of it than a log of a
  // million renames holds.
  std::string bytes;
  if (WhyNotTrustedHandle(file, false).empty()) {
    char buffer[65536];
    DWORD got = 0;
    while (bytes.size() < (64u << 20) && ReadFile(file, buffer, sizeof buffer, &got, nullptr) &&
           got > 0)
      bytes.append(buffer, got);
  }
  CloseHandle(file);
  // The folder as 1.2 wrote it (as the verb gave it): compared as Windows
  // compares paths, without a trailing backslash but for a drive's root.
  const auto key = [](std::string_view folder) {
    if (folder.size() > 3 && folder.back() == '\\') folder.remove_suffix(1);
    return FoldRecordedName(folder);
  };
  const std::string wanted = key(path);
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t end = std::min(bytes.find('\n', at), bytes.size());
    const std::string_view line = std::string_view(bytes).substr(at, end - at);
    const std::size_t first = line.find('\t'), second = line.find('\t', first + 1);
    if (first != std::string_view::npos && second != std::string_view::npos &&
        key(line.substr(first + 1, second - first - 1)) == wanted)
      return log;
    at = end + 1;
  }
  return {};
}

std::string WorkingDirectoryPath() {
  const DWORD length = GetCurrentDirectoryW(0, nullptr);
  std::wstring path(length, L'\0');
  path.resize(GetCurrentDirectoryW(length, path.data()));
  const std::string utf8 = Utf8(path);
  return utf8.empty() ? "." : utf8;
}

std::string UserStateFolder() { return StateFolder(nullptr, nullptr); }

const char* const kNoStateFolder = "LOCALAPPDATA is not set to a full path";

const std::uint16_t kRecordUnit = 2;

std::string_view RecordedName(std::string_view listed, RecordNameRoom room) noexcept {
  wchar_t wide[kNameCapacity];
  const ConvertedLength made = WideFromAnsi(listed, std::span<wchar_t>(wide));
  if (!made) return {};
  std::memcpy(room.data(), wide, made.length * 2);  // UTF-16LE, as Windows keeps it
  return {room.data(), made.length * 2};
}

std::string RecordedPath(const std::string& path) {
  const std::wstring wide = Wide(path);
  return std::string(reinterpret_cast<const char*>(wide.data()), wide.size() * 2);
}

bool ReadableNames(PassRecord& pass) {
  if (pass.unit != 2) return false;
  pass.path = FromRecord(pass.path);
  for (RecordedRename& rename : pass.renames) {
    rename.old_name = FromRecord(rename.old_name);
    rename.new_name = FromRecord(rename.new_name);
  }
  return true;
}

EntryIdentity IdentifyFolderAt(const std::string& path) { return IdentifyNamed(path); }

EntryIdentity IdentifyNamed(std::string_view name) {
  const std::wstring wide = Wide(name);
  if (wide.empty()) return {};
  const HANDLE handle = CreateFileW(
      wide.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return {};
  const EntryIdentity identity = IdentifyHandle(handle);
  CloseHandle(handle);
  return identity;
}

std::int32_t RenameBack(std::string_view from, std::string_view to, const EntryIdentity& expected,
                        bool stable) {
  const std::wstring wide_from = Wide(from), wide_to = Wide(to);
  if (wide_from.empty() || wide_to.empty()) return ERROR_INVALID_NAME;
  return RenameBackByHandle(wide_from, wide_to, expected, stable);
}

const bool kWaitsForEnter = true;

bool InputIsTerminal() {
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) != 0;
}
