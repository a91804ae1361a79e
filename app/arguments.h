// SPDX-License-Identifier: MIT
// What nametidy says when it is given arguments. The pass itself takes none;
// since a pass cannot be undone, any argument is answered instead of making
// one.
#pragma once

#include <span>

// Answers `arguments` (argv without the program's name, not empty):
// --help prints the usage and --version the version on standard output,
// exit 0; anything else is refused with one line on standard error, exit 2.
// Returns the exit status. Renames nothing.
int AnswerArguments(std::span<const char* const> arguments) noexcept;
