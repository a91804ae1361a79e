// SPDX-License-Identifier: MIT
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "console_output.h"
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
