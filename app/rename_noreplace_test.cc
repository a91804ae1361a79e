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

struct Platform {
  const char* name;
  RenameCalls calls;
};

void PrintTo(const Platform& platform, std::ostream* out) { *out << platform.name; }

const Platform kPlatforms[] = {
    {"System", kSystemRenameCalls},
    {"NoRenameNoReplace",
     {NoRenameNoReplace, kSystemRenameCalls.link, kSystemRenameCalls.unlink_old}},
    {"NoRenameat2NoHardLinks", {NoSyscall, NoHardLinks, kSystemRenameCalls.unlink_old}},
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

TEST(RenameNoReplaceLinkFallbackTest, LeavesNoSecondNameWhenTheOldOneCannotGo) {
  const ScratchDir scratch("nametidy-unlink");
  const fs::path& path = scratch.path();
  std::ofstream(path / "file") << "data";
  const int dir = open(path.c_str(), O_RDONLY | O_DIRECTORY);
  const RenameCalls calls = {NoRenameNoReplace, kSystemRenameCalls.link, UnlinkDenied};
  EXPECT_EQ(RenameNoReplace(dir, "file", "new", calls), EACCES);
  EXPECT_TRUE(fs::exists(path / "file"));
  EXPECT_FALSE(fs::exists(path / "new"));
  EXPECT_EQ(fs::hard_link_count(path / "file"), 1u);
  close(dir);
}

}  // namespace
