// SPDX-License-Identifier: MIT
// nametidy-here's names on POSIX: bytes, as the pass lists them, and so
// recorded, shown and looked up.
#include <cstdlib>
#include <vector>

#include "here_names.h"
#include "state_files.h"

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  return std::vector<std::string>(argv, argv + argc);
}

std::string ListedName(std::string_view name) { return std::string(name); }

std::string NameBorne(std::string_view name) { return std::string(name); }

std::string ShownName(std::string_view listed) { return std::string(listed); }

const bool kListedNamesNeedShowing = false;

// nametidy-here 1.2 ran on Windows alone.
std::string LegacyLogNaming(const std::string&) { return {}; }

std::string UserHomeFolder() {
  const char* home = std::getenv("HOME");
  return home && home[0] == '/' ? std::string(home) : std::string();
}

std::string UserStateFolder() {
  return StateFolder(std::getenv("XDG_STATE_HOME"), std::getenv("HOME"));
}

const char* const kNoStateFolder = "neither XDG_STATE_HOME nor HOME is an absolute path";

const std::uint16_t kRecordUnit = 1;

std::string_view RecordedName(std::string_view listed, RecordNameRoom) noexcept { return listed; }

std::string RecordedPath(const std::string& path) { return path; }

bool ReadableNames(PassRecord& pass) { return pass.unit == 1; }

bool ReadablePaths(RunRecord& run) { return run.unit == 1; }
