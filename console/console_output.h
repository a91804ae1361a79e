// SPDX-License-Identifier: MIT
// Writing the programs' text to standard output and standard error.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

// Writes `text` (UTF-8 or any bytes) to `stream`, standard output or
// standard error: to a Windows console as UTF-16 (see console_text.h), else
// as the bytes. False if it could not be written.
bool WriteText(std::FILE* stream, std::string_view text);

// Why the last WriteText that returned false failed, in the system's words:
// the C library's error for a file or a pipe, and on a Windows console
// WriteConsoleW's (GetLastError), which errno knows nothing of.
std::string DescribeWriteFailure();
