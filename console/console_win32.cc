// SPDX-License-Identifier: MIT
#include <windows.h>

#include <algorithm>
#include <string>

#include "console_output.h"
#include "console_text.h"

bool WriteText(std::FILE* stream, std::string_view text) {
  const HANDLE handle = GetStdHandle(stream == stderr ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  if (RouteFor(GetConsoleMode(handle, &mode) != 0) == TextRoute::kBytes)
    return std::fwrite(text.data(), 1, text.size(), stream) == text.size();
  // What the C runtime holds for the stream goes out first, in order.
  std::fflush(stream);
  static ConsoleText out_text, error_text;
  const std::u16string units = (stream == stderr ? error_text : out_text).Convert(text);
  for (std::size_t at = 0; at < units.size();) {
    DWORD written = 0;
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(units.size() - at, 16384));
    if (!WriteConsoleW(handle, units.data() + at, chunk, &written, nullptr) || written == 0)
      return false;
    at += written;
  }
  return true;
}
