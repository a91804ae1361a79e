// SPDX-License-Identifier: MIT
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "here_platform.h"
#include "platform.h"
#include "preview_platform.h"
#include "record_store.h"
#include "rename_noreplace.h"

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  return std::vector<std::string>(argv, argv + argc);
}

namespace {
// The folder entered, held open for the program's life.
int held_folder = -1;
}  // namespace

std::int32_t EnterFolder(const std::string& folder) {
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  if (fchdir(fd) != 0) {
    const int error = errno;
    close(fd);
    return error;
  }
  if (held_folder >= 0) close(held_folder);
  held_folder = fd;
  return 0;
}

namespace {
FolderMarks MarksOf(int folder) {
  FolderMarks marks;
  struct statfs found;
  if (fstatfs(folder, &found) == 0) {
    std::uint32_t halves[2];
    static_assert(sizeof halves == sizeof found.f_fsid);
    std::memcpy(halves, &found.f_fsid, sizeof halves);
    marks.file_system = halves[0] | static_cast<std::uint64_t>(halves[1]) << 32;
  }
  // The kernel writes an int, whatever the ioctl's number says.
  int generation = 0;
  if (ioctl(folder, FS_IOC_GETVERSION, &generation) == 0) {
    marks.has_generation = true;
    marks.generation = static_cast<std::uint32_t>(generation);
  }
  return marks;
}
}  // namespace

FolderMarks MarksOfFolder() { return MarksOf(held_folder); }

FolderMarks MarksOfFolderAt(const std::string& path) {
  const int folder = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (folder < 0) return {};
  const FolderMarks marks = MarksOf(folder);
  close(folder);
  return marks;
}

bool FolderFoldsCase() {
  NameTable names;
  std::vector<std::uint64_t> serials;
  return ListEntries(names, serials) == 0 && DirectoryFoldsCase(names);
}

std::string FoldRecordedName(std::string_view name) { return FoldCase(name); }

std::string WhyNotEntered(std::int32_t error) { return DescribeError(error); }

std::int32_t ListEntries(NameTable& names, std::vector<std::uint64_t>& serials) {
  DirectorySearch search;
  for (OpenSearch(search); SearchStatus == 0; FindNextEntry(search)) {
    names.Add(ViewName(search.name));
    serials.push_back(SearchSerial(search));
  }
  const std::int32_t status = SearchStatus;
  CloseSearch(search);
  return status == kNoMoreEntries ? 0 : status;
}

std::string ListedName(std::string_view name) { return std::string(name); }

std::string NameBorne(std::string_view name) { return std::string(name); }

std::string ShownName(std::string_view listed) { return std::string(listed); }

const bool kListedNamesNeedShowing = false;

// nametidy-here 1.2 ran on Windows alone.
std::string LegacyLogNaming(const std::string&) { return {}; }

std::string RealPath(const std::string& path) {
  char* real = realpath(path.c_str(), nullptr);
  if (real == nullptr) return {};
  std::string made = real;
  std::free(real);
  return made;
}

std::string WorkingDirectoryPath() {
  std::vector<char> path(4096);
  while (getcwd(path.data(), path.size()) == nullptr) {
    if (errno != ERANGE) return {};
    path.resize(2 * path.size());
  }
  return path.data();
}

std::string UserStateFolder() {
  return StateFolder(std::getenv("XDG_STATE_HOME"), std::getenv("HOME"));
}

const char* const kNoStateFolder = "neither XDG_STATE_HOME nor HOME is an absolute path";

const std::uint16_t kRecordUnit = 1;

std::string_view RecordedName(std::string_view listed, RecordNameRoom) noexcept { return listed; }

std::string RecordedPath(const std::string& path) { return path; }

bool ReadableNames(PassRecord& pass) { return pass.unit == 1; }

EntryIdentity IdentifyNamed(std::string_view name) {
  if (name.size() > kNameCapacity) return {};
  return IdentifyAt(held_folder, std::string(name).c_str());
}

EntryIdentity IdentifyFolderAt(const std::string& path) {
  const EntryIdentity identity = IdentifyPath(path.c_str());
  return identity.kind == EntryKind::kDirectory ? identity : EntryIdentity{};
}

std::int32_t RenameBack(std::string_view from, std::string_view to, const EntryIdentity&, bool) {
  if (from.size() > kNameCapacity || to.size() > kNameCapacity) return ENAMETOOLONG;
  return RenameNoReplace(held_folder, std::string(from).c_str(), std::string(to).c_str());
}

const bool kWaitsForEnter = false;

bool InputIsTerminal() { return isatty(STDIN_FILENO) != 0; }
