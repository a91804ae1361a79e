// SPDX-License-Identifier: MIT
// End-to-end tests of nametidy-preview on what only POSIX systems have: any
// byte in a name, a removed working directory, unusable output, other users.
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "preview_records.h"
#include "tool_test_fixture.h"

namespace fs = std::filesystem;

namespace {

TEST_F(PreviewTest, PromisesWhatThePassThenDoesForNamesNoTerminalShows) {
  // Collisions whose outcome depends on the order of the search, a name
  // freed by an earlier rename, taken names, clean ones, and names no
  // terminal shows as they are: --null gives them raw.
  ExpectThePassToKeepThePreviewsPromise(
      {"a_b.mp3", "a b-dsp.mp3", "x-dsp.mp3", "x-dsp-ego.mp3", "t-ms.mp3", "t.mp3", "clean.mp3",
       "d_i_r", "-dsp.", "Song_Name-dsp_bpm.Mp3", "two\nlines-dsp.mp3", "\xff_raw-ego.mp3",
       "\x1b[31m_red-dsp", " -> _trick-dsp"},
      {"clean.mp3", "t.mp3"});
}

TEST_F(PreviewTest, QuotesNamesAsAShellReadsThem) {
  MakeFile("evil\x1b]0;owned\x07_x-dsp.mp3");
  MakeFile("two\nlines-dsp.mp3");
  MakeFile("\xff_latin1-dsp.mp3");
  MakeFile("dup\xe2\x80\x8b-dsp.mp3");  // a zero-width space
  MakeFile("dup-dsp.mp3");
  MakeFile("trail_");
  const ToolRun preview = RunTool(dir_, {.preview = true});
  EXPECT_EQ(preview.exit_status, 0);
  for (const char raw : {'\x1b', '\x07', '\xff'})
    EXPECT_EQ(preview.out.find(raw), std::string::npos);
  EXPECT_EQ(preview.out.find("\xe2\x80\x8b"), std::string::npos);
  for (const char* line :
       {"'evil'$'\\033'']0;owned'$'\\a''_x-dsp.mp3' -> 'evil'$'\\033'']0;owned'$'\\a'' x.mp3'",
        "'two'$'\\n''lines-dsp.mp3' -> 'two'$'\\n''lines.mp3'",
        "$'\\377''_latin1-dsp.mp3' -> $'\\377'' latin1.mp3'",
        "'dup'$'\\342\\200\\213''-dsp.mp3' -> 'dup'$'\\342\\200\\213''.mp3'",
        "dup-dsp.mp3 -> dup.mp3", "trail_ -> 'trail '"}) {
    const std::vector<std::string> lines = Lines(preview.out);
    EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line << "\n"
                                                                        << preview.out;
  }
  EXPECT_EQ(Lines(preview.out).size(), 7u);
}

TEST_F(PreviewTest, ExitsTwoWhereTheDirectoryHasGoneOrTheListingCannotBeWritten) {
  // A working directory removed before the listing: not an empty one.
  const ScratchDir gone("nametidy-gone");
  const ToolRun removed = RunTool(gone.path(), {.preview = true, .remove_dir = true});
  EXPECT_EQ(removed.exit_status, 2);
  EXPECT_EQ(removed.out, "");
  EXPECT_EQ(removed.err,
            "nametidy-preview: cannot read the working directory: No such file or directory\n");
  MakeFile("x-dsp.mp3");
  EXPECT_EQ(RunTool(dir_, {.preview = true, .streams = Streams::kFull}).exit_status, 2);
  // With every standard stream closed, the directory's descriptor is 0 and
  // the listing has nowhere to go: a failure, not a crash, and no rename.
  EXPECT_EQ(RunTool(dir_, {.preview = true, .streams = Streams::kAllClosed}).exit_status, 2);
  EXPECT_EQ(Entries(), (std::map<std::string, std::string>{{"x-dsp.mp3", "x-dsp.mp3"}}));
}

TEST_F(PreviewTest, SaysWhereItsAnswerCannotBeWritten) {
  for (const char* argument : {"--help", "--version"}) {
    const ToolRun run =
        RunTool(dir_, {.preview = true, .streams = Streams::kOutputFull, .arguments = {argument}});
    EXPECT_EQ(run.exit_status, 2) << argument;
    EXPECT_EQ(run.err, std::string("nametidy-preview: cannot write the ") + (argument + 2) + "\n");
  }
}

// A short listing fails at the last flush, a long one at a write before
// it: either way the error named is the write's.
TEST_F(PreviewTest, NamesTheErrorOfAListingThatCannotBeWritten) {
  for (const int entries : {1, 2000}) {
    for (int i = static_cast<int>(Entries().size()); i < entries; ++i)
      MakeFile("track-" + std::to_string(i) + "-dsp.mp3");
    const ToolRun run = RunTool(dir_, {.preview = true, .streams = Streams::kOutputFull});
    EXPECT_EQ(run.exit_status, 2) << entries;
    EXPECT_EQ(run.err, "nametidy-preview: cannot write the listing: No space left on device\n")
        << entries;
  }
}

TEST_F(PreviewTest, SaysSoWhereEveryRenameWouldFail) {
  // Searchable but not readable, then readable but not writable, for a user
  // who is not root.
  MakeFile("x-dsp.mp3");
  fs::permissions(dir_, fs::perms::owner_exec | fs::perms::others_exec);
  const ToolRun unreadable = RunTool(dir_, {.preview = true, .as_nobody = true});
  EXPECT_EQ(unreadable.exit_status, 2);
  EXPECT_EQ(unreadable.out, "");
  EXPECT_EQ(unreadable.err,
            "nametidy-preview: cannot read the working directory: Permission denied\n");
  fs::permissions(dir_, fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
  const ToolRun unwritable = RunTool(dir_, {.preview = true, .as_nobody = true});
  fs::permissions(dir_, fs::perms::owner_all);
  EXPECT_EQ(unwritable.exit_status, 0);
  EXPECT_EQ(unwritable.out, "x-dsp.mp3 -> x.mp3\n1 would be renamed, 0 kept, 0 already clean\n");
  EXPECT_EQ(unwritable.err,
            "nametidy-preview: the working directory is not writable: every rename listed would "
            "fail\n");
}

TEST_F(PreviewTest, SaysWhichRenamesHideAnEntryOrRenameAHiddenOne) {
  for (const char* name : {"-dsp.mp3", ".bash_history", ".python_history", "plain_name"})
    MakeFile(name);
  const ToolRun shown = RunTool(dir_, {.preview = true});
  std::vector<std::string> lines = Lines(shown.out);
  ASSERT_EQ(lines.size(), 5u);
  const std::string summary = lines.back();
  lines.pop_back();
  std::sort(lines.begin(), lines.end());
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "-dsp.mp3 -> .mp3 (becomes hidden)",
                       ".bash_history -> '.bash history' (hidden entry)",
                       ".python_history -> '.python history' (hidden entry)",
                       "plain_name -> 'plain name'",
                   }));
  EXPECT_EQ(summary,
            "4 would be renamed, 0 kept, 0 already clean; 1 becomes hidden, 2 hidden entries "
            "renamed");
  // A script sees the dot itself: the records stay as they are.
  const auto records = Records(RunTool(dir_, {.preview = true, .arguments = {"--null"}}).out);
  EXPECT_EQ(records.size(), 4u);
}

}  // namespace

namespace {

// What `command` prints, run by sh in `dir`.
std::string ShellOutput(const fs::path& dir, const std::string& command) {
  const std::string line = "cd '" + dir.string() + "' && " + command;
  std::FILE* pipe = popen(line.c_str(), "r");
  if (pipe == nullptr) return "<no shell>";
  std::string out;
  char buffer[512];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
    out.append(buffer, got);
  return pclose(pipe) == 0 ? out : "<" + command + " failed>";
}

TEST_F(PreviewTest, RecursiveListsTheTreeAsTheTreeRecipeTidiesIt) {
  // Only a folder two levels down has work; a hidden folder's contents and
  // a link to a folder are not gone into, hidden entries themselves are
  // listed.
  for (const char* folder :
       {"A_b-dsp", "A_b-dsp/C_d", "A_b-dsp/C_d/deep", "clean", ".git", ".git/refs_x"})
    MakeDir(folder);
  for (const char* file :
       {"A_b-dsp/C_d/deep/x_1.mp3", "clean/song.mp3", ".git/refs_x/HEAD_z", ".bash_x"})
    MakeFile(file);
  fs::create_directory_symlink("A_b-dsp", dir_ / "link");
  const std::string tree = ShellOutput(dir_, "find . | LC_ALL=C sort");

  const ToolRun shown = RunTool(dir_, {.preview = true, .arguments = {"--recursive"}});
  EXPECT_EQ(shown.exit_status, 0) << shown.err;
  EXPECT_EQ(shown.err, "");
  std::string headings;
  for (const std::string& line : Lines(shown.out))
    if (line.ends_with(':')) headings += line.substr(0, line.size() - 1) + "\n";
  EXPECT_EQ(headings, ShellOutput(dir_, "find . -depth -type d ! -path '*/.*'")) << shown.out;
  const std::vector<std::string> lines = Lines(shown.out);
  for (const char* line : {"x_1.mp3 -> 'x 1.mp3'", "C_d -> 'C d'", "A_b-dsp -> 'A b-dsp'",
                           ".bash_x -> '.bash x' (hidden entry)"})
    EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line << shown.out;
  EXPECT_EQ(shown.out.find("HEAD_z"), std::string::npos) << shown.out;
  EXPECT_EQ(ShellOutput(dir_, "find . | LC_ALL=C sort"), tree);  // nothing renamed

  // --check answers for the whole tree: the work is deep down only.
  fs::rename(dir_ / "A_b-dsp", dir_ / "Ab");
  fs::rename(dir_ / "Ab/C_d", dir_ / "Ab/Cd");
  fs::remove(dir_ / "link");
  fs::remove(dir_ / ".bash_x");
  const auto check = [&](std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), {"--check", "--quiet"});
    const ToolRun run = RunTool(dir_, {.preview = true, .arguments = arguments});
    EXPECT_EQ(run.out, "");
    return run.exit_status;
  };
  EXPECT_EQ(check({}), 0);
  EXPECT_EQ(check({"-r"}), 1);
  EXPECT_EQ(check({"-r", "clean"}), 0);
  EXPECT_EQ(check({"-r", "Ab/Cd/"}), 1);
  EXPECT_EQ(check({"-r", "clean", "no such folder"}), 2);  // not "needs tidying"
  fs::rename(dir_ / "Ab/Cd/deep/x_1.mp3", dir_ / "Ab/Cd/deep/x1.mp3");
  EXPECT_EQ(check({"-r"}), 0);
}

}  // namespace
