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
  EXPECT_EQ(
      lines.back(),
      "2 would be renamed, 0 kept, 0 already clean; 1 may turn out otherwise where the folder "
      "lists renamed entries again");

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

TEST_F(PreviewTest, ChecksWhetherAPassHasWorkToDo) {
  MakeFile("clean.mp3");
  const ToolRun tidy = RunTool(dir_, {.preview = true, .arguments = {"--check"}});
  EXPECT_EQ(tidy.exit_status, 0);
  EXPECT_EQ(tidy.out, "0 would be renamed, 0 kept, 1 already clean\n");
  // Kept entries are listed, but no pass can change them: no work.
  MakeFile("clean-dsp.mp3");
  const ToolRun kept = RunTool(dir_, {.preview = true, .arguments = {"--check"}});
  EXPECT_EQ(kept.exit_status, 0);
  EXPECT_EQ(kept.out,
            "kept: clean-dsp.mp3 (clean.mp3 exists)\n"
            "0 would be renamed, 1 kept, 1 already clean\n");
  MakeFile("other_one.mp3");
  const ToolRun work = RunTool(dir_, {.preview = true, .arguments = {"--check", "--quiet"}});
  EXPECT_EQ(work.exit_status, 1);
  EXPECT_EQ(work.out, "");
  EXPECT_EQ(work.err, "");
}

TEST_F(PreviewTest, ListsSeveralDirectoriesEachUnderItsName) {
  MakeDir("tidy");
  MakeDir("untidy");
  MakeFile("tidy/clean.mp3");
  MakeFile("untidy/a_b.mp3");
  // Each name is found from the starting directory, whatever came before.
  const ToolRun shown = RunTool(dir_, {.preview = true, .arguments = {"tidy", "untidy"}});
  EXPECT_EQ(shown.exit_status, 0);
  EXPECT_EQ(shown.out,
            "tidy:\n0 would be renamed, 0 kept, 1 already clean\n"
            "\nuntidy:\na_b.mp3 -> 'a b.mp3'\n1 would be renamed, 0 kept, 0 already clean\n");
  EXPECT_EQ(
      RunTool(dir_, {.preview = true, .arguments = {"--check", "--quiet", "tidy"}}).exit_status, 0);
  EXPECT_EQ(RunTool(dir_, {.preview = true, .arguments = {"--check", "--quiet", "tidy", "untidy"}})
                .exit_status,
            1);
  const ToolRun records =
      RunTool(dir_, {.preview = true, .arguments = {"--null", "tidy", "untidy"}});
  using namespace std::string_literals;
  EXPECT_EQ(records.out, "dir\0tidy\0\0dir\0untidy\0\0rename\0a_b.mp3\0a b.mp3\0"s);
  // One that cannot be read is said so, the others are listed, and the
  // status is 2.
  const ToolRun missing = RunTool(dir_, {.preview = true, .arguments = {"gone", "untidy"}});
  EXPECT_EQ(missing.exit_status, 2);
  EXPECT_TRUE(missing.err.starts_with("nametidy-preview: cannot open gone: ")) << missing.err;
  EXPECT_NE(missing.out.find("untidy:\na_b.mp3 -> 'a b.mp3'\n"), std::string::npos);
}

TEST_F(PreviewTest, RecursiveListsEveryFolderDeepestFirstAndChecksThemAll) {
  MakeDir("Album");
  MakeDir("Album/CD1");
  MakeFile("Album/CD1/a_b.mp3");
  MakeFile("clean.mp3");
  const ToolRun shown = RunTool(dir_, {.preview = true, .arguments = {"-r", "Album"}});
  EXPECT_EQ(shown.exit_status, 0) << shown.err;
#ifdef _WIN32
  const char* const deep = "'Album\\CD1':\n";  // joined as Windows joins a path, then quoted
#else
  const char* const deep = "Album/CD1:\n";
#endif
  EXPECT_EQ(shown.out, std::string(deep) +
                           "a_b.mp3 -> 'a b.mp3'\n1 would be renamed, 0 kept, 0 already clean\n"
                           "\nAlbum:\n0 would be renamed, 0 kept, 1 already clean\n"
                           "\nTree: 1 of 2 folders with work: 1 would be renamed, 0 kept\n");
  // The totals are for people: none where a program reads the listing.
  for (const char* quiet_or_null : {"--quiet", "--null"})
    EXPECT_EQ(RunTool(dir_, {.preview = true, .arguments = {"-r", quiet_or_null, "Album"}})
                  .out.find("Tree:"),
              std::string::npos)
        << quiet_or_null;
  // The top folder is clean; the tree is not.
  EXPECT_EQ(RunTool(dir_, {.preview = true, .arguments = {"--check", "--quiet"}}).exit_status, 0);
  EXPECT_EQ(RunTool(dir_, {.preview = true, .arguments = {"--check", "--quiet", "--recursive"}})
                .exit_status,
            1);
  EXPECT_TRUE(fs::exists(dir_ / "Album/CD1/a_b.mp3"));
}

TEST_F(PreviewTest, NamesWhatHoldsTheNameOfAKeptEntry) {
  // song-ego.mp3 is listed first here only where the directory says so;
  // the reason follows whichever order it lists them in.
  MakeFile("song-ego.mp3");
  MakeFile("song-dsp.mp3");
  const ToolRun shown = RunTool(dir_, {.preview = true});
  const std::vector<std::string> lines = Lines(shown.out);
  ASSERT_EQ(lines.size(), 3u);
  const bool ego_first = lines[0].starts_with("song-ego.mp3");
  EXPECT_EQ(lines[1], ego_first ? "kept: song-dsp.mp3 (song-ego.mp3 takes song.mp3 first)"
                                : "kept: song-ego.mp3 (song-dsp.mp3 takes song.mp3 first)");
}

TEST_F(PreviewTest, HighlightsWhatChangesWhenAskedTo) {
  MakeFile("a_b-dsp.mp3");
  const ToolRun always = RunTool(dir_, {.preview = true, .arguments = {"--color=always"}});
  EXPECT_EQ(Lines(always.out)[0], "a\x1b[1;31m_\x1b[0mb\x1b[1;31m-dsp\x1b[0m.mp3 -> 'a b.mp3'");
  // Not to a terminal, auto is never; the last choice given holds.
  for (const std::vector<std::string>& never : {std::vector<std::string>{"--color=never"},
                                                {"--color=auto"},
                                                {"--color=always", "--color"},
                                                {"--color=always", "--color=auto"},
                                                {"--color=always", "--color=never"}})
    EXPECT_EQ(Lines(RunTool(dir_, {.preview = true, .arguments = never}).out)[0],
              "a_b-dsp.mp3 -> 'a b.mp3'")
        << never.back();
  const ToolRun records =
      RunTool(dir_, {.preview = true, .arguments = {"--null", "--color=always"}});
  EXPECT_EQ(records.out.find('\x1b'), std::string::npos);
}

TEST_F(PreviewTest, AnswersHelpAndVersion) {
  const ToolRun help = RunTool(dir_, {.preview = true, .arguments = {"--help"}});
  EXPECT_EQ(help.exit_status, 0);
  EXPECT_TRUE(help.out.starts_with("Usage: nametidy-preview"));
  EXPECT_NE(help.out.find("holds every name of a directory in memory"), std::string::npos);
  const ToolRun version = RunTool(dir_, {.preview = true, .arguments = {"--version"}});
  EXPECT_EQ(version.exit_status, 0);
  EXPECT_TRUE(version.out.starts_with("nametidy-preview " NAMETIDY_VERSION "\n"));
  EXPECT_NE(version.out.find("\nLicense MIT "), std::string::npos);
}

TEST_F(PreviewTest, ExitsTwoWithOneLineOnEveryError) {
  MakeFile("x-dsp.mp3");
  const struct {
    std::vector<std::string> arguments;
    const char* said;  // the start of the line
  } kCases[] = {
      {{"-n"}, "nametidy-preview: unknown option -n (try --help)\n"},
      {{"--help", "extra"}, "nametidy-preview: unexpected argument extra (--help takes none)\n"},
      {{"--help", "--version"},
       "nametidy-preview: unexpected argument --version (--help takes none)\n"},
      // "-" alone is an operand, a directory's name, not an option.
      {{"-"}, "nametidy-preview: cannot open -: "},
      {{"--color=sometimes"},
       "nametidy-preview: invalid argument sometimes for --color (auto, always or never)\n"},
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
