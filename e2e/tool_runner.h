// Runs the built programs in a directory, for the end-to-end tests.
#pragma once

#include <filesystem>
#include <string>

#include "scratch_dir.h"

// How the program's standard output and error are set up for a run.
enum class Streams {
  kCaptured,  // to files, read back into ToolRun
  kClosed,    // both closed before the program starts (POSIX only)
  kFull,      // both on /dev/full (POSIX only)
};

// How to run the program; every field but `argument` is POSIX only.
struct RunOptions {
  bool preview = false;  // nametidy-preview rather than nametidy
  Streams streams = Streams::kCaptured;
  std::string argument = {};  // the one argument, if not empty
  bool remove_dir = false;    // remove the directory once the process is in it
  bool as_nobody = false;     // run as the user nobody
};

// What a run left behind.
struct ToolRun {
  int exit_status = -1;  // -1 if the program did not end normally
  std::string out;
  std::string err;
};

// Runs the program with `dir` as its working directory.
ToolRun RunTool(const std::filesystem::path& dir, const RunOptions& options = {});
