// SPDX-License-Identifier: MIT
// nametidy-here's names on Windows: its arguments read whole with
// GetCommandLineW, and names kept in the record as UTF-16, turned from the
// bytes of the ANSI code page in which the pass (FindFirstFileA, MoveFileA)
// names them.
#include <windows.h>
// After windows.h, which it needs:
#include <io.h>
#include <shellapi.h>

#include <algorithm>
#include <cstring>

#include "folder_listing.h"
#include "here.h"
#include "here_names.h"
#include "state_files.h"
#include "state_trust.h"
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

std::string ListedName(std::string_view name) {
  const Converted<std::string> ansi = AnsiFromWide(Wide(name), Fit::kStrict);
  return ansi && !ansi.used_default ? ansi.text : std::string();
}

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

std::string UserHomeFolder() {
  const wchar_t* profile = _wgetenv(L"USERPROFILE");
  if (profile == nullptr) return {};
  const std::string home = Utf8(profile);
  // A full path: "C:\..." or "\\server\share\...".
  const bool full =
      (home.size() >= 3 && home[1] == ':' && home[2] == '\\') || home.starts_with("\\\\");
  return full ? home : std::string();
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

bool ReadablePaths(RunRecord& run) {
  if (run.unit != 2) return false;
  run.path = FromRecord(run.path);
  for (RunFolder& folder : run.folders) folder.path = FromRecord(folder.path);
  return true;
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
