// SPDX-License-Identifier: MIT
// What Explorer's Properties show of a program: its version information.
#pragma once

#include <string>

// The path of `file` in the folder of the running test program.
std::wstring BesideTests(const std::wstring& file);

// The string `name` (FileVersion, ProductName, ...) of the version
// information of the program at `path`, in US English and UTF-16, or empty.
std::wstring VersionString(const std::wstring& path, const wchar_t* name);

// The project's version, as the tests were built with it.
std::wstring ProjectVersion();
