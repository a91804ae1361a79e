// SPDX-License-Identifier: MIT
// What nametidy-preview and nametidy-here share of a program's words: the
// failure that ends it, the text it writes to standard output, and the
// wait for Enter at its end.
#pragma once

#include <string>
#include <string_view>

// What ends the program with one line on standard error and status 2, once
// what it holds (the console's settings on Windows) is restored: thrown by
// Fail, caught where the program reports it.
struct Failure {
  std::string message;
};
[[noreturn]] void Fail(const std::string& message);

// Writes `text` to standard output.
void Say(std::string_view text);

// Has `hook` called before Say writes (none where null): the progress line
// takes itself off the terminal there.
void SetBeforeSay(void (*hook)() noexcept);

// Whether everything Say wrote so far went out.
bool SaidAll();

// Whether to wait for Enter before the program ends: in a window of its
// own, which would close before anything could be read. Not at first.
void WaitAtExit(bool wait);

// Waits for Enter where WaitAtExit asked for it.
void WaitIfAsked();
