// SPDX-License-Identifier: MIT
// The preview on Windows, where every directory compares names the way
// CompareStringOrdinal does with ignore-case, Windows' name rules refuse
// some renames, and a new name loses its trailing spaces and dots.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <string>

#include "console_output.h"
#include "preview_platform.h"
#include "windows_names.h"

namespace {

// `name`, bytes in the ANSI code page (UTF-8 where the manifest is
// honoured), as UTF-16.
std::wstring AsWide(std::string_view name) {
  std::wstring wide;
  if (!name.empty()) {
    const int length =
        MultiByteToWideChar(CP_ACP, 0, name.data(), static_cast<int>(name.size()), nullptr, 0);
    wide.resize(static_cast<std::size_t>(length));
    MultiByteToWideChar(CP_ACP, 0, name.data(), static_cast<int>(name.size()), wide.data(), length);
  }
  return wide;
}

// `name`, as the byte-string calls give it: WideCharToMultiByte in the ANSI
// code page with no flags, which puts a look-alike ("best fit") or '?' for
// a character the code page lacks, as FindNextFileA does.
std::string AsAnsi(std::wstring_view name) {
  std::string bytes;
  if (!name.empty()) {
    const int length = WideCharToMultiByte(CP_ACP, 0, name.data(), static_cast<int>(name.size()),
                                           nullptr, 0, nullptr, nullptr);
    bytes.resize(static_cast<std::size_t>(length));
    WideCharToMultiByte(CP_ACP, 0, name.data(), static_cast<int>(name.size()), bytes.data(), length,
                        nullptr, nullptr);
  }
  return bytes;
}

// What the pass's rename does before MoveFileA (app/platform_win32.cc):
// drop the new name's trailing spaces and dots, and refuse the names that
// Win32 would not read as one entry of the folder.
RenameVerdict WindowsRename(std::string_view old_name, std::string_view cleaned) {
  const std::string_view stored = WithoutTrailingSpacesAndDots(cleaned);
  return {FindRenameFault(old_name, stored, DecodeAnsiCodePage), stored};
}

}  // namespace

const RenameRule kPlatformRenameRule = WindowsRename;
const bool kDotHides = false;

WorkingDirectory::WorkingDirectory() {
  const DWORD length = GetCurrentDirectoryW(0, nullptr);
  path_.resize(length);
  path_.resize(GetCurrentDirectoryW(length, path_.data()));
}
WorkingDirectory::~WorkingDirectory() = default;
bool WorkingDirectory::Return() const {
  return !path_.empty() && SetCurrentDirectoryW(path_.c_str());
}

// The names come from the wide calls, whole, and are turned into what the
// pass's byte-string calls would yield: a name too long for those is then
// seen as such, where FindNextFileA would cut it or fail.
std::int32_t ListDirectory(NameTable& names) {
  WIN32_FIND_DATAW found;
  const HANDLE search = FindFirstFileW(L"*", &found);
  if (search == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND ? 0 : static_cast<std::int32_t>(error);  // no entry
  }
  DWORD error = 0;
  for (;;) {
    names.Add(AsAnsi({found.cFileName, wcsnlen(found.cFileName, std::size(found.cFileName))}));
    if (!FindNextFileW(search, &found)) {
      error = GetLastError();  // ERROR_NO_MORE_FILES at the end
      break;
    }
  }
  FindClose(search);
  return error == ERROR_NO_MORE_FILES ? 0 : static_cast<std::int32_t>(error);
}

bool OwnsConsoleAlone() {
  DWORD processes[2];
  return GetConsoleProcessList(processes, 2) == 1;
}

void WaitForEnter() {
  WriteText(stdout, "\nPress Enter to close this window.");
  for (int c = std::getchar(); c != EOF && c != '\n';) c = std::getchar();
}

bool EntersFolder(std::string_view name) {
  if (name == "." || name == "..") return false;
  const DWORD attributes = GetFileAttributesA(std::string(name).c_str());
  constexpr DWORD kPassedOver =
      FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_REPARSE_POINT;
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) &&
         !(attributes & kPassedOver);
}

std::int32_t EnterDirectory(const char* dir) {
  return SetCurrentDirectoryA(dir) ? 0 : static_cast<std::int32_t>(GetLastError());
}

std::string DescribeError(std::int32_t error) {
  char text[512];
  DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                static_cast<DWORD>(error), 0, text, sizeof text, nullptr);
  while (length > 0 && (text[length - 1] == '\n' || text[length - 1] == '\r' ||
                        text[length - 1] == '.' || text[length - 1] == ' '))
    --length;
  return length > 0 ? std::string(text, length) : "error " + std::to_string(error);
}

bool DirectoryFoldsCase(const NameTable&) { return true; }

std::string FoldCase(std::string_view name) {
  // Each UTF-16 unit raised by the system's own table: names that
  // CompareStringOrdinal with ignore-case takes to be one fold alike.
  std::wstring stored = AsWide(name);
  if (!stored.empty()) CharUpperBuffW(stored.data(), static_cast<DWORD>(stored.size()));
  std::string folded;
  if (!stored.empty()) {
    const int length = WideCharToMultiByte(
        CP_UTF8, 0, stored.data(), static_cast<int>(stored.size()), nullptr, 0, nullptr, nullptr);
    folded.resize(static_cast<std::size_t>(length));
    WideCharToMultiByte(CP_UTF8, 0, stored.data(), static_cast<int>(stored.size()), folded.data(),
                        length, nullptr, nullptr);
  }
  return folded;
}

bool SameName(std::string_view a, std::string_view b) {
  const std::wstring wide_a = AsWide(a), wide_b = AsWide(b);
  return CompareStringOrdinal(wide_a.data(), static_cast<int>(wide_a.size()), wide_b.data(),
                              static_cast<int>(wide_b.size()), TRUE) == CSTR_EQUAL;
}

bool DirectoryWritable() {
  // A read-only attribute on a directory does not stop renames in it on
  // Windows; what does is access, which only trying would tell. The
  // preview only reads, so it does not try.
  return true;
}

ListingOutput::ListingOutput() {
  _setmode(_fileno(stdout), _O_BINARY);  // a NUL or a newline goes out as it is
  const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  if (!GetConsoleMode(out, &mode)) return;  // a file or a pipe
  // The text goes to the console in UTF-16 (WriteText). Colour needs the
  // console to take escape sequences.
  saved_mode_ = mode;
  restore_mode_ = true;
  can_colour_ = SetConsoleMode(out, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
}

ListingOutput::~ListingOutput() {
  std::fflush(stdout);
  if (restore_mode_) SetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), saved_mode_);
}
