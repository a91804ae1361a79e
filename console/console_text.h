// SPDX-License-Identifier: MIT
// Text for a Windows console. The programs' text is UTF-8; the C runtime
// writes it to a console byte by byte, which splits and garbles characters
// beyond ASCII whatever the console's code page. A console is therefore
// written in UTF-16, through WriteConsoleW; files and pipes get the bytes.
#pragma once

#include <string>
#include <string_view>

// How text reaches one standard stream.
enum class TextRoute {
  kBytes,    // a file, a pipe, a terminal elsewhere: the bytes as they are
  kConsole,  // a Windows console (GetConsoleMode succeeds): UTF-16
};

// The route for a stream, from whether it is a Windows console.
constexpr TextRoute RouteFor(bool is_console) {
  return is_console ? TextRoute::kConsole : TextRoute::kBytes;
}

// Turns UTF-8 into UTF-16 for a console, one write at a time: `text` is
// taken after the `pending` bytes of the write before, and a character cut
// short at the end of `text` is left in `pending` for the next. Every byte
// that begins no valid character becomes U+FFFD. (Not the system's
// conversion of windows_text.h: that cannot hold a character cut between
// writes, and this is tested on every platform.)
class ConsoleText {
 public:
  std::u16string Convert(std::string_view text);
  // What is still pending, as U+FFFD, once no more text will come.
  std::u16string Finish();

 private:
  std::string pending_;
};
