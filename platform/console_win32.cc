// SPDX-License-Identifier: MIT
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "console.h"
#include "console_text.h"
#include "windows_text.h"

namespace {

// Why the last write failed: the C library's errno, or WriteConsoleW's error.
bool console_failed = false;
int write_error = 0;

bool Failed(bool console, int error) {
  console_failed = console;
  write_error = error;
  return false;
}

}  // namespace

bool WriteText(std::FILE* stream, std::string_view text) {
  const HANDLE handle = GetStdHandle(stream == stderr ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  if (RouteFor(GetConsoleMode(handle, &mode) != 0) == TextRoute::kBytes)
    return std::fwrite(text.data(), 1, text.size(), stream) == text.size() || Failed(false, errno);
  // What the C runtime holds for the stream goes out first, in order.
  std::fflush(stream);
  static ConsoleText out_text, error_text;
  const std::u16string units = (stream == stderr ? error_text : out_text).Convert(text);
  for (std::size_t at = 0; at < units.size();) {
    DWORD written = 0;
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(units.size() - at, 16384));
    if (!WriteConsoleW(handle, units.data() + at, chunk, &written, nullptr))
      return Failed(true, static_cast<int>(GetLastError()));
    if (written == 0) return Failed(true, ERROR_WRITE_FAULT);  // took none of it
    at += written;
  }
  return true;
}

std::string DescribeWriteFailure() {
  return console_failed ? SystemErrorText(static_cast<std::uint32_t>(write_error))
                        : std::strerror(write_error);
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

bool InputIsTerminal() {
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) != 0;
}

bool OwnsConsoleAlone() {
  DWORD processes[2];
  return GetConsoleProcessList(processes, 2) == 1;
}

OwnFolderResult OwnFolder() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return {{}, GetLastError()};
    if (length < path.size()) {  // else cut to fit: try again with room for more
      path.resize(length);
      return {std::filesystem::path(path).parent_path()};
    }
    if (path.size() > 32768) return {{}, ERROR_FILENAME_EXCED_RANGE};  // beyond any Win32 path
    path.resize(2 * path.size());
  }
}
