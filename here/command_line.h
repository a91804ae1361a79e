// SPDX-License-Identifier: MIT
// nametidy-here's command line: what it asks for, and its help.
#pragma once

#include <string>
#include <vector>

// What the command line asks for.
struct Request {
  enum class Mode { kTidy, kPreview, kUndo, kHistory, kForget, kHelp, kVersion } mode = Mode::kTidy;
  bool yes = false;
  bool all = false;                     // --history of every folder
  bool recursive = false;               // the folder and every folder under it
  bool quiet = false;                   // the preview's counts only, no lines
  const std::string* folder = nullptr;  // null: the working directory
};

// The request of `argv` (the program's name first), whose strings must
// outlive it; Fail()s on a command line it cannot take.
Request ParseArguments(const std::vector<std::string>& argv);

// Whether `argv` asks to wait for Enter at the end (--wait before any
// "--"): read apart from the rest, so that a command line that fails waits
// too, and its message stays on the screen.
bool AsksToWait(const std::vector<std::string>& argv);

// What --help prints.
extern const char* const kHelp;
