// SPDX-License-Identifier: MIT
// End-to-end tests of nametidy-preview on every platform: what it promises
// of a directory must be what nametidy then does there.
#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "preview_records.h"
#include "tool_test_fixture.h"

namespace fs = std::filesystem;

namespace {

TEST_F(PreviewTest, PromisesWhatThePassThenDoes) {
  // Collisions whose outcome depends on the order of the search, a name
  // freed by an earlier rename, taken names, clean ones, and names that
  // quoting would change: --null gives them raw.
  ExpectThePassToKeepThePreviewsPromise(
      {"a_b.mp3", "a b-dsp.mp3", "x-dsp.mp3", "x-dsp-ego.mp3", "t-ms.mp3", "t.mp3", "clean.mp3",
       "d_i_r", "Song_Name-dsp_bpm.Mp3", "a - b_-dsp", "caf\xc3\xa9_\xe6\xad\x8c-dsp.mp3"},
      {"clean.mp3", "t.mp3"});
}

TEST_F(PreviewTest, SaysWhatASecondVisitWouldDo) {
  MakeFile("x-dsp-ego.mp3");
  MakeFile("y-ego-dsp.mp3");
  const ToolRun shown = RunTool(dir_, {.preview = true});
  EXPECT_EQ(shown.exit_status, 0);
  const std::vector<std::string> lines = Lines(shown.out);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_NE(
      std::find(lines.begin(), lines.end(), "x-dsp-ego.mp3 -> x-dsp.mp3 (x.mp3 if listed again)"),
      lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "y-ego-dsp.mp3 -> y.mp3"), lines.end());
  EXPECT_EQ(lines.back(),
            "2 would be renamed, 0 kept, 0 already clean; 1 may clean further if listed again");

  const std::vector<Record> records =
      Records(RunTool(dir_, {.preview = true, .arguments = {"--null"}}).out);
  ASSERT_EQ(records.size(), 3u);
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (records[i].from != "x-dsp-ego.mp3") continue;
    ASSERT_LT(i + 1, records.size());
    EXPECT_EQ(records[i + 1].kind, "again");
    EXPECT_EQ(records[i + 1].from, "x-dsp.mp3");
    EXPECT_EQ(records[i + 1].to, "x.mp3");
  }
}

TEST_F(PreviewTest, QuotesNamesThatLookAlike) {
  MakeFile("dup\xe2\x80\x8b-dsp.mp3");  // a zero-width space
  MakeFile("dup-dsp.mp3");
  MakeFile("it's_x-dsp.mp3");
  const ToolRun preview = RunTool(dir_, {.preview = true});
  EXPECT_EQ(preview.exit_status, 0);
  EXPECT_EQ(preview.out.find("\xe2\x80\x8b"), std::string::npos);
  const std::vector<std::string> lines = Lines(preview.out);
  for (const char* line : {"'dup'$'\\342\\200\\213''-dsp.mp3' -> 'dup'$'\\342\\200\\213''.mp3'",
                           "dup-dsp.mp3 -> dup.mp3", "'it'\\''s_x-dsp.mp3' -> 'it'\\''s x.mp3'"})
    EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line << "\n"
                                                                        << preview.out;
  EXPECT_EQ(lines.size(), 4u);
}

TEST_F(PreviewTest, PreviewsTheDirectoryItIsGiven) {
  MakeFile("x-dsp.mp3");
  const ScratchDir elsewhere("nametidy-elsewhere");
  const ToolRun here = RunTool(dir_, {.preview = true});
  const ToolRun there = RunTool(elsewhere.path(), {.preview = true, .arguments = {dir_.string()}});
  EXPECT_EQ(there.exit_status, 0);
  EXPECT_EQ(there.out, here.out);
  EXPECT_EQ(there.out, "x-dsp.mp3 -> x.mp3\n1 would be renamed, 0 kept, 0 already clean\n");
  EXPECT_TRUE(fs::exists(dir_ / "x-dsp.mp3"));
}

TEST_F(PreviewTest, ChecksWhetherTheDirectoryIsTidy) {
  MakeFile("clean.mp3");
  const ToolRun tidy = RunTool(dir_, {.preview = true, .arguments = {"--check"}});
  EXPECT_EQ(tidy.exit_status, 0);
  EXPECT_EQ(tidy.out, "0 would be renamed, 0 kept, 1 already clean\n");
  MakeFile("clean-dsp.mp3");  // would be kept: not tidy either
  const ToolRun untidy = RunTool(dir_, {.preview = true, .arguments = {"--check", "--quiet"}});
  EXPECT_EQ(untidy.exit_status, 1);
  EXPECT_EQ(untidy.out, "");
  EXPECT_EQ(untidy.err, "");
}

TEST_F(PreviewTest, AnswersHelpAndVersion) {
  const ToolRun help = RunTool(dir_, {.preview = true, .arguments = {"--help"}});
  EXPECT_EQ(help.exit_status, 0);
  EXPECT_TRUE(help.out.starts_with("Usage: nametidy-preview"));
  EXPECT_NE(help.out.find("holds every name of the directory in memory"), std::string::npos);
  const ToolRun version = RunTool(dir_, {.preview = true, .arguments = {"--version"}});
  EXPECT_EQ(version.exit_status, 0);
  EXPECT_EQ(version.out, "nametidy-preview " NAMETIDY_VERSION "\n");
}

TEST_F(PreviewTest, ExitsTwoWithOneLineOnEveryError) {
  MakeFile("x-dsp.mp3");
  const struct {
    std::vector<std::string> arguments;
    const char* said;  // the start of the line
  } kCases[] = {
      {{"-n"}, "nametidy-preview: unknown option -n (try --help)\n"},
      {{"--help", "extra"}, "nametidy-preview: unexpected argument extra (--help takes none)\n"},
      {{"a", "b"}, "nametidy-preview: unexpected argument b: one directory at most\n"},
      {{"no such dir"}, "nametidy-preview: cannot open 'no such dir': "},
  };
  for (const auto& c : kCases) {
    const ToolRun run = RunTool(dir_, {.preview = true, .arguments = c.arguments});
    EXPECT_EQ(run.exit_status, 2) << c.said;
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(run.err.starts_with(c.said)) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1);
  }
  EXPECT_TRUE(fs::exists(dir_ / "x-dsp.mp3"));
}

}  // namespace
