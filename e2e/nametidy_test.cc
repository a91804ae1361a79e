// SPDX-License-Identifier: MIT
// End-to-end tests: the built tool run in fresh directories on the real file
// system. Each file holds its original name, so every check also shows that
// no contents were lost or swapped.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "tool_test_fixture.h"

namespace fs = std::filesystem;

using EntryMap = std::map<std::string, std::string>;

// The pairs pin down the order of the tags: "x-ego-dsp" loses both, but "x-dsp-ego" only the last,
// so tags are not stripped until none is left. Tags match in either case while the extension keeps
// its own, and without a dot only the underscore changes.
TEST_F(ToolTest, RenamesEachEntryToItsCleanedName) {
  for (const char* name : {"Artist_-_Title-dsp.mp3", "Title-DSP.MP3", "x-ego-dsp.mp3",
                           "x-dsp-ego.mp3", "plain.mp3", "no_dot-dsp"})
    MakeFile(name);
  RunQuietly();
  EXPECT_EQ(Entries(), (EntryMap{{"Artist - Title.mp3", "Artist_-_Title-dsp.mp3"},
                                 {"Title.MP3", "Title-DSP.MP3"},
                                 {"x.mp3", "x-ego-dsp.mp3"},
                                 {"x-dsp.mp3", "x-dsp-ego.mp3"},
                                 {"plain.mp3", "plain.mp3"},
                                 {"no dot-dsp", "no_dot-dsp"}}));
}

TEST_F(ToolTest, NeverReplacesATakenName) {
  // Cleaned names taken by a file and by a directory, each for a file and
  // for a directory that would move there.
  MakeFile("song-dsp.mp3");
  MakeFile("song.mp3");
  // A file whose cleaned name is a directory's.
  MakeFile("album-dsp.d");
  MakeDir("album.d");
  // A directory whose cleaned name, "disc 1", is a file's.
  MakeDir("disc_1");
  MakeFile("disc 1");
  // Directory onto directory matters because a plain POSIX rename() replaces an empty directory
  // without an error.
  MakeDir("live-ego.d");
  MakeDir("live.d");
  RunQuietly();
  EXPECT_EQ(Entries(), (EntryMap{{"song-dsp.mp3", "song-dsp.mp3"},
                                 {"song.mp3", "song.mp3"},
                                 {"album-dsp.d", "album-dsp.d"},
                                 {"album.d", "<dir>"},
                                 {"disc_1", "<dir>"},
                                 {"disc 1", "disc 1"},
                                 {"live-ego.d", "<dir>"},
                                 {"live.d", "<dir>"}}));
}

TEST_F(ToolTest, TwoEntriesCleaningToOneFreeNameLeaveExactlyOneRenamed) {
  MakeFile("a_b.mp3");
  MakeFile("a b-dsp.mp3");
  RunQuietly();
  const EntryMap entries = Entries();
  // These two stop the test early, since at() below would throw if the name were absent.
  ASSERT_EQ(entries.size(), 2u);
  ASSERT_EQ(entries.count("a b.mp3"), 1u);
  // Whichever the directory listed first took the name; the other kept its own.
  const std::string moved = entries.at("a b.mp3");
  // If "a b.mp3" holds "a_b.mp3", that file moved and "a b-dsp.mp3" must remain; otherwise the
  // reverse. The order of a directory listing is not fixed, so either outcome passes.
  const std::string kept = moved == "a_b.mp3" ? "a b-dsp.mp3" : "a_b.mp3";
  EXPECT_EQ(entries, (EntryMap{{"a b.mp3", moved}, {kept, kept}}));
}

TEST_F(ToolTest, RenamesHiddenReadOnlyAndDirectoryEntriesButDoesNotEnterDirectories) {
  MakeFile(".hidden_bpm.mp3");
  MakeFile("locked-cms.mp3");
  // The mode is set after the file is written, as a read-only file could not be filled.
  fs::permissions(dir_ / "locked-cms.mp3", fs::perms::owner_read);
  MakeDir("Album_One-dsp.d");
  std::ofstream(dir_ / "Album_One-dsp.d" / "inner_track-dsp.mp3") << "inner";
  RunQuietly();
  EXPECT_EQ(Entries(), (EntryMap{{".hidden.mp3", ".hidden_bpm.mp3"},
                                 {"locked.mp3", "locked-cms.mp3"},
                                 {"Album One.d", "<dir>"}}));
  // The inner name has both an underscore and a tag, so it would have changed had the pass gone
  // into the directory.
  EXPECT_TRUE(fs::exists(dir_ / "Album One.d" / "inner_track-dsp.mp3"));
  // The write bit must still be off: the rename may not leave the file writable.
  EXPECT_TRUE((fs::status(dir_ / "locked.mp3").permissions() & fs::perms::owner_write) ==
              fs::perms::none);
}

TEST_F(ToolTest, LeavesCleanNamesAndAnEmptyDirectoryAlone) {
  // The first run meets an empty directory, before anything is made.
  RunQuietly();
  EXPECT_TRUE(Entries().empty());
  MakeFile("clean.mp3");
  // An ordinary name that merely begins with two dots, to be told apart from the parent directory.
  MakeDir("..x");
  RunQuietly();
  EXPECT_EQ(Entries(), (EntryMap{{"clean.mp3", "clean.mp3"}, {"..x", "<dir>"}}));
  // "." and ".." were visited too, and stayed where they were.
  EXPECT_TRUE(fs::is_directory(dir_));
  EXPECT_TRUE(fs::is_directory(dir_.parent_path()));
}

TEST_F(ToolTest, HandlesA255ByteNameWhole) {
  const std::string stem(247, 'a');  // with "-dsp.mp3", 255 bytes
  MakeFile(stem + "-dsp.mp3");
  // 251 and 4 make 255 bytes again, and here the new name is just as long as the old, so nothing
  // may be cut at the limit.
  MakeFile(std::string(251, 'b') + "_bpm");  // no dot: only the underscore goes
  RunQuietly();
  EXPECT_EQ(Entries(),
            (EntryMap{{stem + ".mp3", stem + "-dsp.mp3"},
                      {std::string(251, 'b') + " bpm", std::string(251, 'b') + "_bpm"}}));
}

TEST_F(ToolTest, AnswersHelpAndVersionAndRenamesNothing) {
  // A name that a pass would change, so that the last check can show that none was made.
  MakeFile("x-dsp.mp3");
  const ToolRun help = RunTool(dir_, {.arguments = {"--help"}});
  EXPECT_EQ(help.exit_status, 0);
  EXPECT_TRUE(help.out.starts_with("Usage: nametidy")) << help.out;
  for (const char* said : {"working directory", "cannot be undone", "nametidy-preview"})
    EXPECT_NE(help.out.find(said), std::string::npos) << said;
  EXPECT_EQ(help.err, "");
  const ToolRun version = RunTool(dir_, {.arguments = {"--version"}});
  EXPECT_EQ(version.exit_status, 0);
  // The macro must be a string literal, since it is joined to its neighbours. The newline after it
  // keeps a longer version from matching.
  EXPECT_TRUE(version.out.starts_with("nametidy " NAMETIDY_VERSION "\n")) << version.out;
  EXPECT_NE(version.out.find("\nCopyright (C) 2026 The nametidy authors\nLicense MIT "),
            std::string::npos)
      << version.out;
  EXPECT_EQ(Entries(), (EntryMap{{"x-dsp.mp3", "x-dsp.mp3"}}));
}

TEST_F(ToolTest, RefusesEveryOtherArgumentListAndRenamesNothing) {
  MakeFile("x-dsp.mp3");
  // The expected argument is the first one that is not accepted: --help and --version count only
  // when alone, so what follows them is reported, while of "a b" and "c" it is the first.
  const struct {
    std::vector<std::string> arguments;
    const char* named;  // as the message shows it
  } kCases[] = {
      {{"-n"}, "-n"},
      {{"--dry-run"}, "--dry-run"},
      {{"Music"}, "Music"},  // a directory: still not where it would act
      {{""}, "''"},
      {{"--"}, "--"},
      {{"--help", "extra"}, "extra"},
      {{"--version", "--help"}, "--help"},
      {{"a b", "c"}, "'a b'"},
      {{"two\nlines"}, "'two'$'\\n''lines'"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.named);
    const ToolRun run = RunTool(dir_, {.arguments = c.arguments});
    EXPECT_EQ(run.exit_status, 2);
    EXPECT_EQ(run.out, "");
    // The semicolon ends the match, so a message naming a longer argument does not pass.
    EXPECT_TRUE(run.err.starts_with(std::string("nametidy: unexpected argument ") + c.named + ";"))
        << run.err;
    EXPECT_TRUE(run.err.ends_with("; to see what it would do there, run nametidy-preview\n"))
        << run.err;
    // One newline in all, even for the argument that contains one: it must appear escaped, keeping
    // the message on a single line.
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1);
  }
  // One check after the loop covers every case, because a rename made by any run would still show.
  EXPECT_EQ(Entries(), (EntryMap{{"x-dsp.mp3", "x-dsp.mp3"}}));
}
