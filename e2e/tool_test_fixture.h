// SPDX-License-Identifier: MIT
// A fresh directory on the real file system to run the tool in, with helpers
// to fill it and to read back what the tool left.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "scratch_dir.h"
#include "tool_runner.h"

class ToolTest : public testing::Test {
 protected:
  static std::filesystem::path ScratchBase();

  // Creates a file `name` in the directory, holding its own name unless
  // `contents` is given, so that tests can tell where each file went.
  void MakeFile(const std::string& name, const std::string& contents = "");
  void MakeDir(const std::string& name);

  // Every entry of the directory (not "." or ".."), each with its contents
  // (files), "<dir>" (directories) or "-> target" (symbolic links).
  std::map<std::string, std::string> Entries() const { return EntriesIn(dir_); }
  static std::map<std::string, std::string> EntriesIn(const std::filesystem::path& dir);

  // Runs the tool in the directory and expects the quiet exit 0.
  void RunQuietly();

  // Made under NAMETIDY_SCRATCH_BASE where that is set (a test that must
  // run on a given file system), else in the temporary directory.
  ScratchDir scratch_{"nametidy-test", ScratchBase()};
  const std::filesystem::path& dir_ = scratch_.path();
};
