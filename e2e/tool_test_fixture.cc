// SPDX-License-Identifier: MIT
#include "tool_test_fixture.h"

#include <cstdlib>
#include <fstream>

namespace fs = std::filesystem;

fs::path ToolTest::ScratchBase() {
  const char* base = std::getenv("NAMETIDY_SCRATCH_BASE");
  // A variable that is set but empty counts as unset.
  return base != nullptr && *base != '\0' ? fs::path(base) : fs::temp_directory_path();
}

void ToolTest::MakeFile(const std::string& name, const std::string& contents) {
  // The temporary stream is closed at the end of this statement, so the contents are written
  // before the check below. Empty `contents` means the name, so this helper cannot make an empty
  // file.
  std::ofstream(EntryPath(dir_, name), std::ios::binary) << (contents.empty() ? name : contents);
  ASSERT_TRUE(fs::is_regular_file(EntryPath(dir_, name))) << name;
}

void ToolTest::MakeDir(const std::string& name) {
  ASSERT_TRUE(fs::create_directory(EntryPath(dir_, name))) << name;
}

std::map<std::string, std::string> ToolTest::EntriesIn(const fs::path& dir) {
  std::map<std::string, std::string> entries;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
    const std::string name = EntryName(entry.path());
    // Links are tested first because the other two tests follow them: a link to a directory would
    // otherwise be listed as "<dir>".
    if (entry.is_symlink()) {
      entries[name] = "-> " + fs::read_symlink(entry.path()).string();
    } else if (entry.is_directory()) {
      entries[name] = "<dir>";
    } else if (entry.is_regular_file()) {
      entries[name] = FileContents(entry.path());
    } else {
      entries[name] = "<other>";
    }
  }
  return entries;
}

void ToolTest::RunQuietly() {
  const ToolRun run = RunTool(dir_);
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "");
}
