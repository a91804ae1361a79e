// SPDX-License-Identifier: MIT
// The preview on Windows, where every directory compares names the way
// CompareStringOrdinal does with ignore-case, and a new name loses its
// trailing spaces and dots.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <string>

#include "preview_platform.h"

namespace {

// `name`, bytes in the ANSI code page (UTF-8 for these programs), as UTF-16
// without the trailing spaces and dots that Windows drops from a new name.
std::wstring AsStored(std::string_view name) {
  std::wstring wide;
  if (!name.empty()) {
    const int length =
        MultiByteToWideChar(CP_ACP, 0, name.data(), static_cast<int>(name.size()), nullptr, 0);
    wide.resize(static_cast<std::size_t>(length));
    MultiByteToWideChar(CP_ACP, 0, name.data(), static_cast<int>(name.size()), wide.data(), length);
  }
  if (wide != L"." && wide != L"..")
    while (!wide.empty() && (wide.back() == L' ' || wide.back() == L'.')) wide.pop_back();
  return wide;
}

}  // namespace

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
  std::wstring stored = AsStored(name);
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
  const std::wstring wide_a = AsStored(a), wide_b = AsStored(b);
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
  // The names are UTF-8: so is the console's output for the run. Colour
  // needs the console to take escape sequences.
  saved_code_page_ = GetConsoleOutputCP();
  saved_mode_ = mode;
  SetConsoleOutputCP(CP_UTF8);
  can_colour_ = SetConsoleMode(out, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
}

ListingOutput::~ListingOutput() {
  std::fflush(stdout);
  if (saved_code_page_ == 0) return;
  SetConsoleOutputCP(saved_code_page_);
  SetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), saved_mode_);
}
