// SPDX-License-Identifier: MIT
// A stop that the user asks for while nametidy-here works: SIGINT or
// SIGTERM on POSIX, Ctrl+C, Ctrl+Break or the console window closed on
// Windows. Once caught, the work in hand asks StopAsked before each rename
// and stops there, with what it did recorded.
#pragma once

// From now on a stop is caught, not the end of the process. Called once
// the question is answered, so that a stop before then ends the process
// as it always did, with nothing changed.
void CatchStop() noexcept;

// Whether a stop has been asked for since CatchStop.
bool StopAsked() noexcept;

// The work is over and recorded, stopped or not: a stop ends the process
// again, and on Windows the handler of a console window closed, which
// waits for this since the process ends soon after it returns, returns.
void ReleaseStop() noexcept;

// The exit status of a stopped program: 130, as a shell reports SIGINT.
inline constexpr int kStoppedStatus = 130;

#ifdef _WIN32
// The console's handler, for the tests to call with a console event.
int __stdcall StopHandler(unsigned long event);
#endif
