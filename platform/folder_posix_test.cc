// SPDX-License-Identifier: MIT
// The folder calls on Linux where they meet the system: a search that cannot
// start, descriptors given back on every path, and the marks of a folder.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "entry_identity.h"
#include "folder.h"
#include "scratch_dir.h"

namespace {

// The descriptor the next open gets: the lowest one free.
int NextDescriptor() {
  const int fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
  close(fd);
  return fd;
}

TEST(FolderPosixTest, ASearchThatCannotStartLeavesNoneOpen) {
  const ScratchDir scratch;
  const WorkingDirectory start;
  const std::filesystem::path gone = scratch.path() / "gone";
  ASSERT_EQ(mkdir(gone.c_str(), 0755), 0);
  ASSERT_EQ(EnterDirectory(gone.c_str()), 0);
  ASSERT_EQ(rmdir(gone.c_str()), 0);
  DirectorySearch search;
  OpenSearch(search);
  EXPECT_EQ(SearchStatus, ENOENT);  // a removed folder lists nothing, not even "."
  EXPECT_EQ(search.handle, nullptr);
  ASSERT_TRUE(start.Return());
  OpenSearch(search);
  EXPECT_EQ(SearchStatus, 0);
  CloseSearch(search);
}

TEST(FolderPosixTest, EnteringAFolderThatCannotBeSearchedGivesItsDescriptorBack) {
  const ScratchDir scratch;
  ASSERT_EQ(chmod(scratch.path().c_str(), 0755), 0);
  const std::filesystem::path readable = scratch.path() / "readable";
  ASSERT_EQ(mkdir(readable.c_str(), 0444), 0);  // opened, but not entered
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {  // root may enter any folder: a user other than root
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);
    const int before = NextDescriptor();
    const bool refused = EnterFolder(readable.string()) == EACCES;
    _exit(refused && NextDescriptor() == before ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST(FolderPosixTest, WorksWithStandardInputClosed) {
  const ScratchDir scratch;
  const FolderMarks marks = MarksOfFolderAt(scratch.path().string());
  const int input = dup(0);
  ASSERT_GE(input, 0);
  close(0);  // the next descriptor opened is 0
  const FolderMarks closed = MarksOfFolderAt(scratch.path().string());
  { const WorkingDirectory start; }
  const int next = NextDescriptor();
  dup2(input, 0);
  close(input);
  EXPECT_EQ(closed.file_system, marks.file_system);
  EXPECT_EQ(closed.has_generation, marks.has_generation);
  EXPECT_EQ(closed.generation, marks.generation);
  EXPECT_EQ(next, 0);  // WorkingDirectory closed what it held as 0
}

TEST(FolderPosixTest, MarksAFolderWithItsInodesGeneration) {
  const ScratchDir scratch;
  const int fd = open(scratch.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  int generation = 0;
  const bool kept = ioctl(fd, FS_IOC_GETVERSION, &generation) == 0;
  close(fd);
  if (!kept) GTEST_SKIP() << "this file system keeps no generations";
  const FolderMarks marks = MarksOfFolderAt(scratch.path().string());
  EXPECT_TRUE(marks.has_generation);
  EXPECT_EQ(marks.generation, static_cast<std::uint32_t>(generation));
  EXPECT_NE(marks.file_system, 0u);
}

}  // namespace
