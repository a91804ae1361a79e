// SPDX-License-Identifier: MIT
// The no-replace rename on a real directory, through each of its fallbacks:
// stand-ins for the system calls act out file systems without
// RENAME_NOREPLACE and without hard links.
#include "rename_noreplace.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>

#include "scratch_dir.h"

namespace fs = std::filesystem;

namespace {

int NoRenameNoReplace(int, const char*, const char*) {
  errno = EINVAL;  // what a file system without the flag says
  return -1;
}
int NoSyscall(int, const char*, const char*) {
  errno = ENOSYS;  // what a kernel without renameat2 says
  return -1;
}
int NoHardLinks(int, const char*, const char*) {
  errno = EPERM;
  return -1;
}
int UnlinkDenied(int, const char*) {
  errno = EACCES;
  return -1;
}
int UnlinkNotPermitted(int, const char*) {
  errno = EPERM;  // what a sticky directory says of someone else's file
  return -1;
}
int SystemLinkCall(int dir, const char* from, const char* to) {
  return kSystemRenameCalls.link(dir, from, to);
}
int SystemUnlinkCall(int dir, const char* name) { return kSystemRenameCalls.unlink_old(dir, name); }
int SystemRenameCall(int dir, const char* from, const char* to) {
  return kSystemRenameCalls.rename_onto_placeholder(dir, from, to);
}

struct Platform {
  const char* name;
  RenameCalls calls;
};

void PrintTo(const Platform& platform, std::ostream* out) { *out << platform.name; }

const RenameCalls kSystem = kSystemRenameCalls;

// The link-then-unlink path, and the placeholder path, as a file system
// without RENAME_NOREPLACE, and without hard links too, makes the rename take.
const RenameCalls kLinkPath = {NoRenameNoReplace, SystemLinkCall, SystemUnlinkCall,
                               SystemRenameCall};
const RenameCalls kPlaceholderPath = {NoSyscall, NoHardLinks, SystemUnlinkCall, SystemRenameCall};

const Platform kPlatforms[] = {
    {"System", kSystem},
    {"NoRenameNoReplace", kLinkPath},
    {"NoRenameat2NoHardLinks", kPlaceholderPath},
};

class RenameNoReplaceTest : public testing::TestWithParam<Platform> {
 protected:
  void SetUp() override {
    dir_ = open(path_.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(dir_, 0);
  }
  void TearDown() override { close(dir_); }

  void MakeFile(const std::string& name) { std::ofstream(path_ / name) << name; }
  std::string Contents(const std::string& name) { return FileContents(path_ / name); }
  int Rename(const char* from, const char* to) {
    return RenameNoReplace(dir_, from, to, GetParam().calls);
  }

  ScratchDir scratch_{"nametidy-rename"};
  const fs::path& path_ = scratch_.path();
  int dir_ = -1;
};

TEST_P(RenameNoReplaceTest, RenamesToAFreeName) {
  MakeFile("file");
  fs::create_directory(path_ / "dir");
  MakeFile("dir/inside");
  fs::create_symlink("nowhere", path_ / "link");
  EXPECT_EQ(Rename("file", "file 2"), 0);
  EXPECT_EQ(Rename("dir", "dir 2"), 0);
  EXPECT_EQ(Rename("link", "link 2"), 0);
  EXPECT_EQ(Contents("file 2"), "file");
  EXPECT_FALSE(fs::exists(path_ / "file"));
  EXPECT_EQ(Contents("dir 2/inside"), "dir/inside");
  EXPECT_FALSE(fs::exists(path_ / "dir"));
  EXPECT_EQ(fs::read_symlink(path_ / "link 2"), "nowhere");
  EXPECT_FALSE(fs::is_symlink(path_ / "link"));
}

TEST_P(RenameNoReplaceTest, NeverReplacesATakenName) {
  MakeFile("file");
  fs::create_directory(path_ / "dir");
  MakeFile("taken");
  fs::create_directory(path_ / "taken dir");
  fs::create_symlink("nowhere", path_ / "dangling");  // taken, though it resolves to nothing
  for (const char* from : {"file", "dir"}) {
    for (const char* to : {"taken", "taken dir", "dangling", from}) {
      SCOPED_TRACE(std::string(from) + " -> " + to);
      EXPECT_EQ(Rename(from, to), EEXIST);
    }
  }
  EXPECT_EQ(Contents("file"), "file");
  EXPECT_EQ(Contents("taken"), "taken");
  EXPECT_TRUE(fs::is_directory(path_ / "dir"));
  EXPECT_TRUE(fs::is_empty(path_ / "taken dir"));
  EXPECT_EQ(fs::read_symlink(path_ / "dangling"), "nowhere");
}

TEST_P(RenameNoReplaceTest, ReportsAMissingEntry) {
  EXPECT_EQ(Rename("missing", "other"), ENOENT);
  EXPECT_FALSE(fs::exists(path_ / "other"));
}

INSTANTIATE_TEST_SUITE_P(, RenameNoReplaceTest, testing::ValuesIn(kPlatforms),
                         [](const auto& info) { return std::string(info.param.name); });

// What another process, acting in the window between two steps of the
// rename, managed: the errno of its attempt to take the new name (0 if it
// took it).
int racer_error = -1;

// Puts an entry of another process's at `to`, as one that creates names
// exclusively would: a file holding "theirs", or a directory.
void TakeNameAsAnotherProcess(int dir, const char* to, bool directory) {
  if (directory) {
    racer_error = mkdirat(dir, to, 0755) == 0 ? 0 : errno;
    return;
  }
  const int fd = openat(dir, to, O_WRONLY | O_CREAT | O_EXCL, 0644);
  racer_error = fd >= 0 ? 0 : errno;
  if (fd >= 0) {
    (void)!write(fd, "theirs", 6);
    close(fd);
  }
}

// Stand-ins for the last step, each acting just before it as described.
int RacerCreatesFileThenRename(int dir, const char* from, const char* to) {
  TakeNameAsAnotherProcess(dir, to, false);
  return SystemRenameCall(dir, from, to);
}
int RacerMakesDirectoryThenRename(int dir, const char* from, const char* to) {
  TakeNameAsAnotherProcess(dir, to, true);
  return SystemRenameCall(dir, from, to);
}
int RenameDenied(int, const char*, const char*) {
  errno = EACCES;
  return -1;
}
int PlaceholderReplacedThenRenameDenied(int dir, const char*, const char* to) {
  unlinkat(dir, to, 0);
  TakeNameAsAnotherProcess(dir, to, false);
  errno = EACCES;
  return -1;
}
// For the link path: another process's file moved onto the new name, over
// the link, before the old name's unlink fails.
int LinkReplacedThenUnlinkDenied(int dir, const char*) {
  TakeNameAsAnotherProcess(dir, "theirs.tmp", false);
  renameat(dir, "theirs.tmp", dir, "new");
  errno = EACCES;
  return -1;
}

class RenameNoReplaceWindowTest : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = open(path_.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(dir_, 0);
    racer_error = -1;
    std::ofstream(path_ / "file") << "ours";
    fs::create_directory(path_ / "dir");
    std::ofstream(path_ / "dir" / "inside") << "ours";
  }
  void TearDown() override { close(dir_); }

  int Rename(const char* from, const char* to, int (*last_step)(int, const char*, const char*)) {
    RenameCalls calls = kPlaceholderPath;
    calls.rename_onto_placeholder = last_step;
    return RenameNoReplace(dir_, from, to, calls);
  }

  ScratchDir scratch_{"nametidy-window"};
  const fs::path& path_ = scratch_.path();
  int dir_ = -1;
};

TEST_F(RenameNoReplaceWindowTest, AnotherProcessCannotTakeTheNameBeforeTheLastRename) {
  // A plain rename after a check that the name is free would replace what
  // another process put there in between; the placeholder holds the name.
  EXPECT_EQ(Rename("file", "new", RacerCreatesFileThenRename), 0);
  EXPECT_EQ(racer_error, EEXIST);
  EXPECT_EQ(FileContents(path_ / "new"), "ours");
  EXPECT_FALSE(fs::exists(path_ / "file"));

  EXPECT_EQ(Rename("dir", "new dir", RacerMakesDirectoryThenRename), 0);
  EXPECT_EQ(racer_error, EEXIST);
  EXPECT_EQ(FileContents(path_ / "new dir" / "inside"), "ours");
  EXPECT_FALSE(fs::exists(path_ / "dir"));
}

TEST_F(RenameNoReplaceWindowTest, TakesThePlaceholderAwayWhenTheRenameFails) {
  EXPECT_EQ(Rename("file", "new", RenameDenied), EACCES);
  EXPECT_EQ(Rename("dir", "new dir", RenameDenied), EACCES);
  EXPECT_FALSE(fs::exists(fs::symlink_status(path_ / "new")));
  EXPECT_FALSE(fs::exists(fs::symlink_status(path_ / "new dir")));
  EXPECT_EQ(FileContents(path_ / "file"), "ours");
  EXPECT_EQ(FileContents(path_ / "dir" / "inside"), "ours");
}

TEST_F(RenameNoReplaceWindowTest, LeavesAnEntryThatIsNoLongerItsPlaceholder) {
  EXPECT_EQ(Rename("file", "new", PlaceholderReplacedThenRenameDenied), EACCES);
  EXPECT_EQ(racer_error, 0);
  EXPECT_EQ(FileContents(path_ / "new"), "theirs");
  EXPECT_EQ(FileContents(path_ / "file"), "ours");
}

TEST_F(RenameNoReplaceWindowTest, LinkPathLeavesNoSecondNameAndNoOneElsesEntry) {
  // The old name cannot go: the new link goes again...
  RenameCalls calls = kLinkPath;
  calls.unlink_old = UnlinkDenied;
  EXPECT_EQ(RenameNoReplace(dir_, "file", "new", calls), EACCES);
  EXPECT_FALSE(fs::exists(path_ / "new"));
  EXPECT_EQ(fs::hard_link_count(path_ / "file"), 1u);
  // ...but not once another process's file has taken its place.
  calls.unlink_old = LinkReplacedThenUnlinkDenied;
  EXPECT_EQ(RenameNoReplace(dir_, "file", "new", calls), EACCES);
  EXPECT_EQ(FileContents(path_ / "new"), "theirs");
  EXPECT_EQ(FileContents(path_ / "file"), "ours");
}

int last_step_calls = 0;
int CountedRename(int dir, const char* from, const char* to) {
  ++last_step_calls;
  return SystemRenameCall(dir, from, to);
}

TEST_F(RenameNoReplaceWindowTest, AnUnlinkRefusedAfterAGoodLinkIsTheAnswer) {
  // EPERM from the unlink is not a file system without hard links: the
  // link was made, so no other way to rename is tried.
  RenameCalls calls = kLinkPath;
  calls.unlink_old = UnlinkNotPermitted;
  calls.rename_onto_placeholder = CountedRename;
  last_step_calls = 0;
  EXPECT_EQ(RenameNoReplace(dir_, "file", "new", calls), EPERM);
  EXPECT_EQ(last_step_calls, 0);
  EXPECT_FALSE(fs::exists(fs::symlink_status(path_ / "new")));
  EXPECT_EQ(FileContents(path_ / "file"), "ours");
  EXPECT_EQ(fs::hard_link_count(path_ / "file"), 1u);
}

}  // namespace
