// SPDX-License-Identifier: MIT
// What nametidy-here asks of the platform beyond the pass and the preview.
#pragma once

#include <cstdint>
#include <string>

#include "name_string.h"

// The path of the working directory, as it is shown and recorded; empty,
// with errno set, where it cannot be found.
std::string WorkingDirectoryPath();

// The user's state folder for nametidy (see StateFolder), or empty.
std::string UserStateFolder();

// Renames the entry `from` of the working directory back to `to`, never
// replacing an entry: 0, or the error number.
std::int32_t RenameBack(const NameString& from, const NameString& to);

// Whether standard input is a terminal, which echoes the answer typed.
bool InputIsTerminal();

// The time now, in seconds since 1970.
std::int64_t Now();
