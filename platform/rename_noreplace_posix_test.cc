// SPDX-License-Identifier: MIT
// The no-replace rename on a real directory, through each of its fallbacks:
// stand-ins for the system calls act out file systems without
// RENAME_NOREPLACE and without hard links.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "cleaning.h"
#include "rename.h"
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
int SystemLinkCall(int dir, const char* from, const char* to) {
  return kSystemRenameCalls.link(dir, from, to);
}
int SystemMoveAside(int dir, const char* from, const char* to) {
  return kSystemRenameCalls.move_aside(dir, from, to);
}
int SystemRenameCall(int dir, const char* from, const char* to) {
  return kSystemRenameCalls.rename_onto_placeholder(dir, from, to);
}
int SystemCreateFile(int dir, const char* name) {
  return kSystemRenameCalls.create_file(dir, name);
}
int SystemMakeDirectory(int dir, const char* name) {
  return kSystemRenameCalls.make_directory(dir, name);
}

struct Platform {
  const char* name;
  RenameCalls calls;
};

void PrintTo(const Platform& platform, std::ostream* out) { *out << platform.name; }

const RenameCalls kSystem = kSystemRenameCalls;

// The link-then-unlink path, and the placeholder path, as a file system
// without RENAME_NOREPLACE, and without hard links too, makes the rename take.
const RenameCalls kLinkPath = {NoRenameNoReplace, SystemLinkCall,   SystemMoveAside,
                               SystemRenameCall,  SystemCreateFile, SystemMakeDirectory};
const RenameCalls kPlaceholderPath = {NoSyscall,        NoHardLinks,      SystemMoveAside,
                                      SystemRenameCall, SystemCreateFile, SystemMakeDirectory};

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
    errno = EINTR;  // stale: the answer must not depend on it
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
    errno = EINTR;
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

// Every entry of `dir` with what it holds: a file's contents, "<dir>" for a
// directory. Private names left behind show up here too.
std::map<std::string, std::string> Entries(const fs::path& dir) {
  std::map<std::string, std::string> entries;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir))
    entries[entry.path().filename().string()] =
        entry.is_directory() ? "<dir>" : FileContents(entry.path());
  return entries;
}

using Listing = std::map<std::string, std::string>;

// The errnos the stand-ins below fail with, set by the test that uses them.
int rename_error = 0;
int link_error = 0;
int RenameFailsWithInjected(int, const char*, const char*) {
  errno = rename_error;
  return -1;
}
// How often each step of the link and placeholder paths was tried.
int link_calls = 0;
int placeholder_renames = 0;
int CountedLink(int dir, const char* from, const char* to) {
  ++link_calls;
  if (link_error == 0) return SystemLinkCall(dir, from, to);
  errno = link_error;
  return -1;
}
int CountedRename(int dir, const char* from, const char* to) {
  ++placeholder_renames;
  return SystemRenameCall(dir, from, to);
}

class RenameNoReplaceStepTest : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = open(path_.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(dir_, 0);
    std::ofstream(path_ / "file") << "ours";
  }
  void TearDown() override { close(dir_); }

  int Rename(const RenameCalls& calls, const char* from = "file", const char* to = "new") {
    errno = EINTR;  // stale: the answer must not depend on it
    return RenameNoReplace(dir_, from, to, calls);
  }
  Listing Entries() { return ::Entries(path_); }

  ScratchDir scratch_{"nametidy-steps"};
  const fs::path& path_ = scratch_.path();
  int dir_ = -1;
};

TEST_F(RenameNoReplaceStepTest, EachErrorLeadsToItsFallbackOrIsTheAnswer) {
  // What renameat2 and linkat answer, and what the rename does with it: the
  // errors of a file system without the feature lead on to the next way;
  // any other is the rename's answer, nothing further is tried and nothing
  // has changed.
  struct Case {
    int rename_error;  // of renameat2; 0: it works
    int link_error;    // of linkat; 0: it works
    int result;
    int links, placeholder_renames;  // the steps tried
  };
  const Case cases[] = {
      {0, 0, 0, 0, 0},
      {EINVAL, 0, 0, 1, 0},
      {ENOSYS, 0, 0, 1, 0},
      {ENOTTY, 0, 0, 1, 0},
      {EACCES, 0, EACCES, 0, 0},
      {EPERM, 0, EPERM, 0, 0},
      {EXDEV, 0, EXDEV, 0, 0},
      {EBUSY, 0, EBUSY, 0, 0},
      {EOPNOTSUPP, 0, EOPNOTSUPP, 0, 0},
      {EINVAL, EPERM, 0, 1, 1},
      {ENOSYS, EOPNOTSUPP, 0, 1, 1},
      {ENOTTY, ENOSYS, 0, 1, 1},
      {EINVAL, EACCES, EACCES, 1, 0},
      {EINVAL, EMLINK, EMLINK, 1, 0},
      {EINVAL, EXDEV, EXDEV, 1, 0},
      {EINVAL, EINVAL, EINVAL, 1, 0},
      {EINVAL, ENOTTY, ENOTTY, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "renameat2 " << c.rename_error << ", linkat " << c.link_error);
    RenameCalls calls = kSystem;
    if (c.rename_error != 0) calls.rename_noreplace = RenameFailsWithInjected;
    calls.link = CountedLink;
    calls.rename_onto_placeholder = CountedRename;
    rename_error = c.rename_error;
    link_error = c.link_error;
    link_calls = placeholder_renames = 0;
    EXPECT_EQ(Rename(calls), c.result);
    EXPECT_EQ(link_calls, c.links);
    EXPECT_EQ(placeholder_renames, c.placeholder_renames);
    EXPECT_EQ(Entries(), (c.result == 0 ? Listing{{"new", "ours"}} : Listing{{"file", "ours"}}));
    if (c.result == 0) fs::rename(path_ / "new", path_ / "file");
  }
}

int FailsWithoutErrno(int, const char*, const char*) {
  errno = 0;
  return -1;
}
int SucceedsWithStaleErrno(int dir, const char* from, const char* to) {
  const int result = SystemRenameCall(dir, from, to);
  errno = EACCES;
  return result;
}

TEST_F(RenameNoReplaceStepTest, AnswersByTheResultNotByErrno) {
  RenameCalls calls = kSystem;
  calls.rename_noreplace = SucceedsWithStaleErrno;
  EXPECT_EQ(Rename(calls), 0);
  EXPECT_EQ(Entries(), (Listing{{"new", "ours"}}));
  // A failure that left errno at 0 is still a failure.
  calls.rename_noreplace = FailsWithoutErrno;
  EXPECT_NE(Rename(calls, "new", "file"), 0);
  EXPECT_EQ(Entries(), (Listing{{"new", "ours"}}));
}

// What another process does in the window between linkat and the moving
// aside of the old name, which these stand-ins then do for real.
int RacerRenamesOntoOldName(int dir, const char* from, const char* to) {
  TakeNameAsAnotherProcess(dir, "theirs.tmp", false);
  renameat(dir, "theirs.tmp", dir, from);
  return SystemMoveAside(dir, from, to);
}
// The same with a file that has a second name, "theirs too".
int RacerRenamesLinkedFileOntoOldName(int dir, const char* from, const char* to) {
  TakeNameAsAnotherProcess(dir, "theirs.tmp", false);
  linkat(dir, "theirs.tmp", dir, "theirs too", 0);
  renameat(dir, "theirs.tmp", dir, from);
  return SystemMoveAside(dir, from, to);
}
int RacerRenamesOntoOldNameTwice(int dir, const char* from, const char* to) {
  const int result = RacerRenamesOntoOldName(dir, from, to);
  // ...and takes the old name once more before it is given back.
  std::ofstream(fs::path("/proc/self/fd") / std::to_string(dir) / from) << "later";
  return result;
}
int RacerRenamesOntoNewName(int dir, const char* from, const char* to) {
  TakeNameAsAnotherProcess(dir, "theirs.tmp", false);
  renameat(dir, "theirs.tmp", dir, "new");
  return SystemMoveAside(dir, from, to);
}
int RacerRenamesOntoNewNameThenTakesOldName(int dir, const char* from, const char* to) {
  const int result = RacerRenamesOntoNewName(dir, from, to);
  std::ofstream(fs::path("/proc/self/fd") / std::to_string(dir) / from) << "later";
  return result;
}
int RacerPutsDirectoryAtOldName(int dir, const char* from, const char* to) {
  unlinkat(dir, from, 0);
  mkdirat(dir, from, 0755);
  return SystemMoveAside(dir, from, to);
}
// The old name cannot go (EACCES; EPERM is what a sticky directory says of
// someone else's file); the new name can.
int OldNameStays(int dir, const char* from, const char* to) {
  if (std::string(from) != "file") return SystemMoveAside(dir, from, to);
  errno = EPERM;
  return -1;
}
// The same, once another process's file has been moved over the new link.
int NewNameReplacedThenOldNameStays(int dir, const char* from, const char* to) {
  if (std::string(from) == "file") {
    TakeNameAsAnotherProcess(dir, "theirs.tmp", false);
    renameat(dir, "theirs.tmp", dir, "new");
  }
  return OldNameStays(dir, from, to);
}

TEST_F(RenameNoReplaceStepTest, LinkPathNeverDeletesAnotherProcessesEntry) {
  // What each window leads to: the answer, and every entry of the folder.
  struct Case {
    const char* window;
    int (*move_aside)(int, const char*, const char*);
    int result;
    Listing after;
  };
  const Case cases[] = {
      {"nothing", SystemMoveAside, 0, {{"new", "ours"}}},
      // The rename took at the link; their file, moved aside with the old
      // name, is given back.
      {"old name replaced", RacerRenamesOntoOldName, 0, {{"new", "ours"}, {"file", "theirs"}}},
      {"old name replaced by a file of two names",
       RacerRenamesLinkedFileOntoOldName,
       0,
       {{"new", "ours"}, {"file", "theirs"}, {"theirs too", "theirs"}}},
      // ...and stays under the private name when the old name is taken again.
      {"old name replaced twice",
       RacerRenamesOntoOldNameTwice,
       0,
       {{"new", "ours"}, {"file", "later"}, {MakeAsideName(0).data(), "theirs"}}},
      // Another file took the new name from the link: ours gets its old
      // name back, and the new name is another's.
      {"new name replaced", RacerRenamesOntoNewName, EEXIST, {{"new", "theirs"}, {"file", "ours"}}},
      // ...and keeps the private name when its old one is taken again.
      {"new name replaced, old name taken",
       RacerRenamesOntoNewNameThenTakesOldName,
       EEXIST,
       {{"new", "theirs"}, {"file", "later"}, {MakeAsideName(0).data(), "ours"}}},
      // The old name cannot move aside, since it is not ours any more.
      {"old name now a directory",
       RacerPutsDirectoryAtOldName,
       0,
       {{"new", "ours"}, {"file", "<dir>"}}},
      // The old name cannot go: the new link goes again...
      {"old name stays", OldNameStays, EPERM, {{"file", "ours"}}},
      // ...but not once another process's file has taken its place.
      {"new name replaced, old name stays",
       NewNameReplacedThenOldNameStays,
       EPERM,
       {{"new", "theirs"}, {"file", "ours"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.window);
    fs::remove_all(path_);
    fs::create_directory(path_);
    std::ofstream(path_ / "file") << "ours";
    close(dir_);
    dir_ = open(path_.c_str(), O_RDONLY | O_DIRECTORY);
    RenameCalls calls = kLinkPath;
    calls.move_aside = c.move_aside;
    calls.rename_onto_placeholder = CountedRename;
    placeholder_renames = 0;
    EXPECT_EQ(Rename(calls), c.result);
    EXPECT_EQ(Entries(), c.after);
    EXPECT_EQ(placeholder_renames, 0);
    for (const auto& [name, contents] : c.after) {
      if (contents == "ours") {
        EXPECT_EQ(fs::hard_link_count(path_ / name), 1u) << name;
      }
    }
  }
}

// Another process deletes the new name as soon as it is linked.
int LinkThenNewNameDeleted(int dir, const char* from, const char* to) {
  const int result = SystemLinkCall(dir, from, to);
  unlinkat(dir, to, 0);
  return result;
}

TEST_F(RenameNoReplaceStepTest, LeavesNoPrivateNameWhereTheNewNameGoesAtOnce) {
  RenameCalls calls = kLinkPath;
  calls.link = LinkThenNewNameDeleted;
  EXPECT_EQ(Rename(calls), ENOENT);
  EXPECT_EQ(Entries(), (Listing{{"file", "ours"}}));
}

int create_file_calls = 0;
int CreateFileFails(int, const char*) {
  ++create_file_calls;
  errno = ENOSPC;
  return -1;
}
// Each private name but the last of the tries held already.
int CreateFileTaken(int dir, const char* name) {
  ++create_file_calls;
  if (std::string(name).starts_with(".nametidy-aside-") && create_file_calls < 100) {
    errno = EEXIST;
    return -1;
  }
  return SystemCreateFile(dir, name);
}
int CreateFileAlwaysTaken(int, const char*) {
  ++create_file_calls;
  errno = EEXIST;
  return -1;
}
// Creates the file, but hands back a descriptor that fstat refuses.
int CreateFileBadDescriptor(int dir, const char* name) {
  close(SystemCreateFile(dir, name));
  return 1000;  // not open
}
int MakeDirectoryThenFileThere(int dir, const char* name) {
  const int result = SystemMakeDirectory(dir, name);
  unlinkat(dir, name, AT_REMOVEDIR);
  TakeNameAsAnotherProcess(dir, name, false);
  return result;
}
int MakeDirectoryThenGone(int dir, const char* name) {
  const int result = SystemMakeDirectory(dir, name);
  unlinkat(dir, name, AT_REMOVEDIR);
  return result;
}

TEST_F(RenameNoReplaceStepTest, PlaceholdersThatCannotBeMadeOrKept) {
  fs::create_directory(path_ / "dir");
  struct Case {
    const char* what;
    RenameCalls calls;
    const char* from;
    int result;
    Listing after;
    int create_file_calls;
  };
  RenameCalls link_full = kLinkPath, link_taken = kLinkPath, link_all_taken = kLinkPath,
              link_bad = kLinkPath, holder_full = kPlaceholderPath, holder_bad = kPlaceholderPath,
              dir_replaced = kPlaceholderPath, dir_gone = kPlaceholderPath;
  link_full.create_file = holder_full.create_file = CreateFileFails;
  link_taken.create_file = CreateFileTaken;
  link_all_taken.create_file = CreateFileAlwaysTaken;
  link_bad.create_file = holder_bad.create_file = CreateFileBadDescriptor;
  dir_replaced.make_directory = MakeDirectoryThenFileThere;
  dir_gone.make_directory = MakeDirectoryThenGone;
  const Case cases[] = {
      {"no room for the private name",
       link_full,
       "file",
       ENOSPC,
       {{"file", "ours"}, {"dir", "<dir>"}},
       1},
      {"all but the last private name taken",
       link_taken,
       "file",
       0,
       {{"new", "ours"}, {"dir", "<dir>"}},
       100},
      {"every private name taken",
       link_all_taken,
       "file",
       EEXIST,
       {{"file", "ours"}, {"dir", "<dir>"}},
       100},
      {"private name not to be read",
       link_bad,
       "file",
       EBADF,
       {{"file", "ours"}, {"dir", "<dir>"}},
       -1},
      {"no room for the placeholder",
       holder_full,
       "file",
       ENOSPC,
       {{"file", "ours"}, {"dir", "<dir>"}},
       1},
      {"placeholder not to be read",
       holder_bad,
       "file",
       EBADF,
       {{"file", "ours"}, {"dir", "<dir>"}},
       -1},
      {"placeholder directory replaced",
       dir_replaced,
       "dir",
       EEXIST,
       {{"file", "ours"}, {"dir", "<dir>"}, {"new", "theirs"}},
       -1},
      {"placeholder directory gone",
       dir_gone,
       "dir",
       EEXIST,
       {{"file", "ours"}, {"dir", "<dir>"}},
       -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    create_file_calls = 0;
    EXPECT_EQ(Rename(c.calls, c.from), c.result);
    EXPECT_EQ(Entries(), c.after);
    if (c.create_file_calls >= 0) {
      EXPECT_EQ(create_file_calls, c.create_file_calls);
    }
    fs::remove(path_ / "new");
    if (c.result == 0) std::ofstream(path_ / "file") << "ours";
  }
}

// Saves descriptors 0 and 1 and closes them, so that the next descriptors
// opened are 0 and 1; gives them back when it goes.
class StandardDescriptorsClosed {
 public:
  StandardDescriptorsClosed() {
    std::fflush(stdout);
    for (int fd : {0, 1}) {
      saved_[fd] = fcntl(fd, F_DUPFD_CLOEXEC, 10);
      close(fd);
    }
  }
  ~StandardDescriptorsClosed() {
    for (int fd : {0, 1}) {
      dup2(saved_[fd], fd);
      close(saved_[fd]);
    }
  }

 private:
  int saved_[2];
};

TEST_F(RenameNoReplaceStepTest, PlaceholderDescriptorsMayBeZeroAndOne) {
  fs::create_directory(path_ / "dir");
  int link_path, placeholder_path, directory;
  {
    StandardDescriptorsClosed closed;
    link_path = Rename(kLinkPath, "file", "new");
    placeholder_path = Rename(kPlaceholderPath, "new", "newer");
    directory = Rename(kPlaceholderPath, "dir", "new dir");
  }
  EXPECT_EQ(link_path, 0);
  EXPECT_EQ(placeholder_path, 0);
  EXPECT_EQ(directory, 0);
  EXPECT_EQ(Entries(), (Listing{{"newer", "ours"}, {"new dir", "<dir>"}}));
  EXPECT_EQ(fcntl(0, F_GETFD), 0) << "descriptor 0 given back";
}

TEST(AsideNameTest, TheCleaningLeavesItAsItIs) {
  for (unsigned attempt : {0u, 1u, 99u, 4294967295u}) {
    const std::string aside = MakeAsideName(attempt).data();
    SCOPED_TRACE(aside);
    EXPECT_TRUE(aside.starts_with(".nametidy-aside-"));
    const std::string number = std::to_string(attempt);
    EXPECT_EQ(aside.substr(aside.size() - number.size() - 1), '-' + number);
    NameString name = MakeName(aside);
    CleanName(name);
    EXPECT_EQ(ViewName(name), aside);
  }
  EXPECT_STRNE(MakeAsideName(0).data(), MakeAsideName(1).data());
}

}  // namespace
