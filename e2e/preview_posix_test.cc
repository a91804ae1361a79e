// SPDX-License-Identifier: MIT
// End-to-end tests of nametidy-preview: its listing of a directory must be
// what nametidy then does in a copy of that directory.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tool_test_fixture.h"

namespace fs = std::filesystem;

namespace {

class PreviewTest : public ToolTest {
 protected:
  // Creates the same file in the directory and in its copy, in the same
  // order, so that both list their entries alike.
  void MakeFileTwice(const std::string& name) {
    MakeFile(name);
    std::ofstream(copy_ / name, std::ios::binary) << name;
  }

  ScratchDir copy_scratch_{"nametidy-copy"};
  const fs::path& copy_ = copy_scratch_.path();
};

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST_F(PreviewTest, PredictsWhatThePassDoes) {
  // Collisions whose outcome depends on the order of the search, a name
  // freed by an earlier rename, taken names and clean ones.
  for (const char* name : {"a_b.mp3", "a b-dsp.mp3", "x-dsp.mp3", "x-dsp-ego.mp3", "t-ms.mp3",
                           "t.mp3", "clean.mp3", "d_i_r", "-dsp.", "Song_Name-dsp_bpm.Mp3"})
    MakeFileTwice(name);
  const ToolRun preview = RunTool(dir_, {.preview = true});
  ASSERT_EQ(preview.exit_status, 0);
  EXPECT_EQ(preview.err, "");
  const ToolRun pass = RunTool(copy_);
  ASSERT_EQ(pass.exit_status, 0);

  const std::vector<std::string> lines = Lines(preview.out);
  ASSERT_FALSE(lines.empty());
  std::size_t renamed = 0, kept = 0;
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
    const std::string& line = lines[i];
    SCOPED_TRACE(line);
    if (line.starts_with("kept: ")) {
      const std::size_t taken = line.rfind(" (");
      ASSERT_NE(taken, std::string::npos);
      const std::string old_name = line.substr(6, taken - 6);
      EXPECT_TRUE(fs::exists(fs::symlink_status(copy_ / old_name)));
      ++kept;
    } else {
      const std::size_t arrow = line.find(" -> ");
      ASSERT_NE(arrow, std::string::npos);
      const std::string old_name = line.substr(0, arrow);
      const std::string new_name = line.substr(arrow + 4);
      EXPECT_FALSE(fs::exists(fs::symlink_status(copy_ / old_name)));
      EXPECT_EQ(FileContents(copy_ / new_name), old_name);
      ++renamed;
    }
  }
  // Every entry not listed was clean and is as it was.
  std::size_t unchanged = 0;
  for (const auto& entry : fs::directory_iterator(copy_))
    if (FileContents(entry.path()) == entry.path().filename()) ++unchanged;
  EXPECT_EQ(unchanged, kept + 2);  // clean.mp3 and t.mp3 besides the kept ones
  EXPECT_EQ(lines.back(), std::to_string(renamed) + " would be renamed, " + std::to_string(kept) +
                              " kept, 2 already clean");
  EXPECT_EQ(renamed + kept + 2, 10u);
  // The preview renamed nothing.
  EXPECT_EQ(Entries().size(), 10u);
  EXPECT_TRUE(fs::exists(dir_ / "a_b.mp3"));
}

TEST_F(PreviewTest, EscapesHostileNames) {
  MakeFile("evil\x1b]0;owned\x07_x-dsp.mp3");
  MakeFile("two\nlines-dsp.mp3");
  MakeFile("\xff_latin1-dsp.mp3");
  const ToolRun preview = RunTool(dir_, {.preview = true});
  EXPECT_EQ(preview.exit_status, 0);
  EXPECT_EQ(preview.out.find('\x1b'), std::string::npos);
  EXPECT_EQ(preview.out.find('\x07'), std::string::npos);
  EXPECT_EQ(preview.out.find('\xff'), std::string::npos);
  EXPECT_NE(preview.out.find("evil\\033]0;owned\\a_x-dsp.mp3 -> evil\\033]0;owned\\a x.mp3\n"),
            std::string::npos);
  EXPECT_NE(preview.out.find("two\\nlines-dsp.mp3 -> two\\nlines.mp3\n"), std::string::npos);
  EXPECT_NE(preview.out.find("\\377_latin1-dsp.mp3 -> \\377 latin1.mp3\n"), std::string::npos);
  EXPECT_EQ(Lines(preview.out).size(), 4u);
}

TEST_F(PreviewTest, AnswersHelpAndVersion) {
  const ToolRun help = RunTool(dir_, {.preview = true, .arguments = {"--help"}});
  EXPECT_EQ(help.exit_status, 0);
  EXPECT_TRUE(help.out.starts_with("Usage: nametidy-preview"));
  EXPECT_NE(help.out.find("memory grows with the size of the directory"), std::string::npos);
  const ToolRun version = RunTool(dir_, {.preview = true, .arguments = {"--version"}});
  EXPECT_EQ(version.exit_status, 0);
  EXPECT_EQ(version.out, "nametidy-preview " NAMETIDY_VERSION "\n");
}

TEST_F(PreviewTest, RefusesOtherArgumentsAndUnreadableDirectories) {
  const ToolRun wrong = RunTool(dir_, {.preview = true, .arguments = {"-n"}});
  EXPECT_EQ(wrong.exit_status, 2);
  EXPECT_EQ(wrong.out, "");
  EXPECT_EQ(wrong.err, "nametidy-preview: unknown argument '-n' (try --help)\n");

  // Searchable but not readable, for a user who is not root.
  MakeFile("x-dsp.mp3");
  fs::permissions(dir_, fs::perms::owner_exec | fs::perms::others_exec);
  const ToolRun unreadable = RunTool(dir_, {.preview = true, .as_nobody = true});
  fs::permissions(dir_, fs::perms::owner_all);
  EXPECT_EQ(unreadable.exit_status, 1);
  EXPECT_EQ(unreadable.out, "");
  EXPECT_EQ(unreadable.err,
            "nametidy-preview: cannot read the working directory: Permission denied\n");
}

}  // namespace
