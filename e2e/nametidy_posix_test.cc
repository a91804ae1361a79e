// SPDX-License-Identifier: MIT
// End-to-end tests of what only POSIX systems have: symbolic links, special
// files, arbitrary bytes in names, a working directory that has gone, and
// unusable standard streams.
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>

#include "tool_test_fixture.h"

namespace fs = std::filesystem;

using EntryMap = std::map<std::string, std::string>;

// LeakSanitizer cannot run under ptrace: a build with sanitizers would fail
// under strace for that alone.
constexpr const char* kNoLeakCheckUnderPtrace = "ASAN_OPTIONS=detect_leaks=0";

TEST_F(ToolTest, RenamesSymbolicLinksThemselves) {
  MakeFile("target.mp3");
  fs::create_symlink("target.mp3", dir_ / "link-dsp.mp3");
  fs::create_symlink("gone_away", dir_ / "dangling_bpm.lnk");
  fs::create_directory_symlink("/", dir_ / "root-ego.d");
  RunQuietly();
  EXPECT_EQ(Entries(), (EntryMap{{"target.mp3", "target.mp3"},
                                 {"link.mp3", "-> target.mp3"},
                                 {"dangling.lnk", "-> gone_away"},
                                 {"root.d", "-> /"}}));
}

TEST_F(ToolTest, RenamesFifosAndSocketsWithoutOpeningThem) {
  ASSERT_EQ(mkfifo((dir_ / "pipe-dsp.fifo").c_str(), 0600), 0);
  const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string path = (dir_ / "sock_et-dsp.s").string();
  ASSERT_LT(path.size(), sizeof address.sun_path);
  path.copy(address.sun_path, path.size());
  ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  RunQuietly();
  close(sock);
  EXPECT_EQ(Entries(), (EntryMap{{"pipe.fifo", "<other>"}, {"sock et.s", "<other>"}}));
}

TEST_F(ToolTest, HandlesNamesThatAreNotUtf8) {
  MakeFile("\xff\xfe_x-DSP.mp3");
  MakeFile("caf\xe9_-\xc9GO.mp3");  // 0xE9 and 0xC9 are not folded: no match
  RunQuietly();
  EXPECT_EQ(Entries(), (EntryMap{{"\xff\xfe x.mp3", "\xff\xfe_x-DSP.mp3"},
                                 {"caf\xe9 -\xc9GO.mp3", "caf\xe9_-\xc9GO.mp3"}}));
}

TEST_F(ToolTest, KeepsNamesThatCleanToTheDirectoryOrItsParent) {
  for (const char* name : {"-dsp.", "_bpm.", "-dsp.-dsp.", "-ms.-ms."}) MakeFile(name);
  RunQuietly();
  EXPECT_EQ(Entries(), (EntryMap{{"-dsp.", "-dsp."},
                                 {"_bpm.", "_bpm."},
                                 {"-dsp.-dsp.", "-dsp.-dsp."},
                                 {"-ms.-ms.", "-ms.-ms."}}));
}

TEST_F(ToolTest, EndsSilentlyWhenTheWorkingDirectoryHasGone) {
  const ToolRun run = RunTool(dir_, {.remove_dir = true});
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "");
}

TEST_F(ToolTest, EndsWithZeroWhenTheStandardStreamsAreClosedOrFull) {
  MakeFile("a-dsp.mp3");
  MakeFile("b-dsp.mp3");
  EXPECT_EQ(RunTool(dir_, {.streams = Streams::kClosed}).exit_status, 0);
  MakeFile("a-dsp.mp3");  // a taken name: a failed rename
  EXPECT_EQ(RunTool(dir_, {.streams = Streams::kFull}).exit_status, 0);
  EXPECT_EQ(Entries(),
            (EntryMap{{"a.mp3", "a-dsp.mp3"}, {"a-dsp.mp3", "a-dsp.mp3"}, {"b.mp3", "b-dsp.mp3"}}));
}

TEST_F(ToolTest, MakesThePassWithEveryStandardStreamClosed) {
  // The search's descriptor is then 0: as good as any other.
  MakeFile("a-dsp.mp3");
  MakeFile("b_bpm.mp3");
  EXPECT_EQ(RunTool(dir_, {.streams = Streams::kAllClosed}).exit_status, 0);
  EXPECT_EQ(Entries(), (EntryMap{{"a.mp3", "a-dsp.mp3"}, {"b.mp3", "b_bpm.mp3"}}));
}

TEST_F(ToolTest, SaysWhereItsAnswerCannotBeWritten) {
  for (const char* argument : {"--help", "--version"}) {
    const ToolRun run = RunTool(dir_, {.streams = Streams::kOutputFull, .arguments = {argument}});
    EXPECT_EQ(run.exit_status, 2) << argument;
    EXPECT_EQ(run.err, "nametidy: write error: No space left on device\n") << argument;
  }
}

TEST_F(ToolTest, AsksTheSystemForNoRenameWhereTheNameIsAlreadyClean) {
  for (const char* name : {"clean.mp3", "Artist - Title.flac", "x-dsp-1.mp3", "..x"})
    MakeFile(name);
  MakeFile("tagged-dsp.mp3");  // the one rename, so that the trace is seen to work
  const std::string trace = dir_.string() + ".trace";
  const ToolRun run = RunTool(
      dir_, {.wrapper = {"env", kNoLeakCheckUnderPtrace, "strace", "-f", "-qq", "-o", trace, "-e",
                         "trace=rename,renameat,renameat2,link,linkat,unlink,unlinkat,mkdir,"
                         "mkdirat,open,openat,creat"}});
  const std::string calls = FileContents(trace);
  fs::remove(trace);
  if (run.exit_status == 127 || calls.empty()) GTEST_SKIP() << "strace cannot run here";
  EXPECT_EQ(run.exit_status, 0);
  // Lines read "PID CALL(ARGUMENTS) = RESULT": only the calls count, not a
  // path that holds the word (gcc's coverage data, rename_pass.cc.gcda).
  std::size_t renames = 0;
  std::istringstream lines(calls);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string pid, call;
    words >> pid >> call;
    if (call.starts_with("rename")) ++renames;
  }
  EXPECT_EQ(renames, 1u) << calls;
  EXPECT_NE(calls.find("\"tagged-dsp.mp3\""), std::string::npos) << calls;
  EXPECT_EQ(Entries().count("tagged.mp3"), 1u);
}

// A file system with neither RENAME_NOREPLACE nor hard links, acted out with
// strace's fault injection, and the final rename held for three seconds.
// Another process that creates the new name exclusively in that time must
// find it taken, and nothing of its own or of the pass's may be lost.
TEST_F(ToolTest, NoOtherProcessCanSlipAnEntryUnderTheLastFallbackRename) {
  for (const bool directory : {false, true}) {
    SCOPED_TRACE(directory ? "a directory" : "a file");
    const std::string old_name = directory ? "album-dsp.d" : "a-dsp.mp3";
    const std::string new_name = directory ? "album.d" : "a.mp3";
    if (directory) {
      MakeDir(old_name);
      std::ofstream(dir_ / old_name / "inside") << "ours";
    } else {
      MakeFile(old_name, "ours");
    }
    ToolRun run;
    std::thread pass([&] {
      run = RunTool(dir_, {.wrapper = {"env", kNoLeakCheckUnderPtrace, "strace", "-f", "-qq", "-o",
                                       "/dev/null", "-e", "inject=renameat2:error=EINVAL", "-e",
                                       "inject=linkat:error=EPERM", "-e",
                                       "inject=renameat:delay_enter=3000000"}});
    });
    // In the window both names are there: the entry's, and the one reserved
    // for it. A rename that reserves nothing shows no such moment, and
    // another process then acts two seconds in, while the rename is held.
    const fs::path target = dir_ / new_name;
    for (int waited = 0; waited < 200 && !(fs::exists(fs::symlink_status(target)) &&
                                           fs::exists(fs::symlink_status(dir_ / old_name)));
         ++waited)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    int racer_error = 0;
    if (directory) {
      if (mkdir(target.c_str(), 0755) != 0) racer_error = errno;
    } else {
      const int fd = open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
      if (fd < 0) racer_error = errno;
      if (fd >= 0) {
        EXPECT_EQ(write(fd, "theirs", 6), 6);
        close(fd);
      }
    }
    pass.join();
    if (run.exit_status == 127) GTEST_SKIP() << "strace cannot run here";
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(racer_error, EEXIST);  // the name was held through the window
    // Whoever has the name, nothing is lost: the pass's entry is under one of
    // its names, and another process's entry would still be its own.
    const std::string ours =
        directory ? FileContents(dir_ / new_name / "inside") : FileContents(target);
    if (racer_error == 0) {
      EXPECT_EQ(ours, directory ? "" : "theirs");
      EXPECT_TRUE(fs::exists(dir_ / old_name));
    } else {
      EXPECT_EQ(ours, "ours");
      EXPECT_FALSE(fs::exists(fs::symlink_status(dir_ / old_name)));
    }
  }
}

// A file system with hard links but without RENAME_NOREPLACE (NFS, CIFS),
// acted out with strace's fault injection, and each step after the link
// held for a second. Another process that renames its own file onto the old
// name in that time must keep it: the pass's rename has taken at the link.
TEST_F(ToolTest, AnotherProcessesFileRenamedOntoTheOldNameIsNotDeleted) {
  MakeFile("a-dsp.mp3", "ours");
  MakeFile("theirs.tmp", "theirs");
  std::error_code no_links;
  fs::create_hard_link(dir_ / "theirs.tmp", dir_ / "probe", no_links);
  if (no_links) GTEST_SKIP() << "no hard links here: " << no_links.message();
  fs::remove(dir_ / "probe");
  ToolRun run;
  std::thread pass([&] {
    run = RunTool(dir_, {.wrapper = {"env", kNoLeakCheckUnderPtrace, "strace", "-f", "-qq", "-o",
                                     "/dev/null", "-e", "inject=renameat2:error=EINVAL", "-e",
                                     "inject=renameat,unlinkat:delay_enter=1000000"}});
  });
  // In the window the entry has both names.
  for (int waited = 0; waited < 200 && !fs::exists(dir_ / "a.mp3"); ++waited)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  const bool renamed =
      std::rename((dir_ / "theirs.tmp").c_str(), (dir_ / "a-dsp.mp3").c_str()) == 0;
  pass.join();
  if (run.exit_status == 127) GTEST_SKIP() << "strace cannot run here";
  EXPECT_TRUE(renamed);
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(Entries(), (EntryMap{{"a.mp3", "ours"}, {"a-dsp.mp3", "theirs"}}));
}
