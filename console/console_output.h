// SPDX-License-Identifier: MIT
// Writing the programs' text to standard output and standard error.
#pragma once

#include <cstdio>
#include <string_view>

// Writes `text` (UTF-8 or any bytes) to `stream`, standard output or
// standard error: to a Windows console as UTF-16 (see console_text.h), else
// as the bytes. False if it could not be written.
bool WriteText(std::FILE* stream, std::string_view text);
