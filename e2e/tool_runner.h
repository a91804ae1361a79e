// SPDX-License-Identifier: MIT
// Runs the built programs in a directory, for the end-to-end tests.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "scratch_dir.h"

// How the program's standard output and error are set up for a run.
enum class Streams {
  kCaptured,    // to files, read back into ToolRun
  kClosed,      // both closed before the program starts (POSIX only)
  kAllClosed,   // those and standard input closed: `<&- >&- 2>&-` (POSIX only)
  kFull,        // both on /dev/full (POSIX only)
  kOutputFull,  // standard output on /dev/full, error captured (POSIX only)
};

// How to run the program; `streams`, `remove_dir`, `as_nobody` and
// `wrapper` are POSIX only.
struct RunOptions {
  bool preview = false;  // nametidy-preview rather than nametidy
  // Another build of that program to run (a copy that the test has
  // changed), or empty for the one built beside the tests.
  std::filesystem::path program = {};
  Streams streams = Streams::kCaptured;
  std::vector<std::string> arguments = {};
  std::string input = {};   // standard input (Windows only; else none)
  bool remove_dir = false;  // remove the directory once the process is in it
  bool as_nobody = false;   // run as the user nobody
  // A program and its arguments that run the tool, as in `strace -o F`; the
  // tool's path and arguments follow them.
  std::vector<std::string> wrapper = {};
};

// What a run left behind.
struct ToolRun {
  int exit_status = -1;  // -1 if the program did not end normally
  std::string out;
  std::string err;
};

#ifdef _WIN32
// The folder of the test program, and the program `name` (as
// "nametidy-here.exe") built there, beside the tests.
std::filesystem::path TestsFolder();
std::filesystem::path BuiltProgram(const char* name);
#endif

// Runs the program with `dir` as its working directory.
ToolRun RunTool(const std::filesystem::path& dir, const RunOptions& options = {});
