// Runs the built nametidy in a directory, for the end-to-end tests.
#pragma once

#include <filesystem>
#include <string>

// How the tool's standard output and error are set up for a run.
enum class Streams {
  kCaptured,  // to files, read back into ToolRun
  kClosed,    // both closed before the tool starts (POSIX only)
  kFull,      // both on /dev/full (POSIX only)
};

// What a run of the tool left behind.
struct ToolRun {
  int exit_status = -1;  // -1 if the tool did not end normally
  std::string out;
  std::string err;
};

// Runs the tool with `dir` as its working directory and `argument`, if not
// empty, as its one argument. With `remove_dir`, the directory is removed
// after the tool's process has entered it and before the tool starts.
ToolRun RunTool(const std::filesystem::path& dir, Streams streams = Streams::kCaptured,
                const std::string& argument = "", bool remove_dir = false);
