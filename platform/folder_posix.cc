// SPDX-License-Identifier: MIT
// Folders on Linux: the kernel's directory records of ".", read by the
// search itself, and the folders entered by their descriptors.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "folder.h"

// The end of the directory, which getdents64 reports by reading nothing,
// stands as -1, which no errno is: a directory removed while it is read
// fails with ENOENT, and that must not pass for its end. (readdir makes
// that very mistake, so the search reads the kernel's records itself.)
const std::int32_t kNoMoreEntries = -1;

namespace {

// An open search: the directory's descriptor and the records of the last
// read, of which those from `next` to `end` are still to be yielded.
struct Stream {
  int fd = -1;
  std::size_t next = 0;
  std::size_t end = 0;
  std::size_t last = 0;  // the record yielded last
  alignas(8) std::array<char, 64 * 1024> records;
};

Stream& StreamOf(const DirectorySearch& search) { return *static_cast<Stream*>(search.handle); }

// Yields the next entry into search.name and sets SearchStatus.
void ReadEntry(DirectorySearch& search) {
  Stream& stream = StreamOf(search);
  if (stream.next == stream.end) {
    const ssize_t got = getdents64(stream.fd, stream.records.data(), stream.records.size());
    if (got <= 0) {
      SearchStatus = got == 0 ? kNoMoreEntries : errno;
      return;
    }
    stream.next = 0;
    stream.end = static_cast<std::size_t>(got);
  }
  // A record: inode (8 bytes), offset (8), its length (2), type (1), then the
  // name with its terminating NUL.
  const char* const record = stream.records.data() + stream.next;
  unsigned short length;
  std::memcpy(&length, record + offsetof(struct dirent64, d_reclen), sizeof length);
  const char* const name = record + offsetof(struct dirent64, d_name);
  AssignName(search.name, {name, strnlen(name, length - offsetof(struct dirent64, d_name))});
  stream.last = stream.next;
  stream.next += length;
  SearchStatus = 0;
}

// The one search a process has open at a time, in fixed storage: the
// programs never hold two.
Stream the_stream;

}  // namespace

void OpenSearch(DirectorySearch& search) noexcept {
  Stream* const stream = &the_stream;
  if (stream->fd >= 0) {
    SearchStatus = EBUSY;
    return;
  }
  stream->fd = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (stream->fd < 0) {
    SearchStatus = errno;
    return;
  }
  stream->next = stream->end = 0;
  search.handle = stream;
  ReadEntry(search);
  if (SearchStatus != 0) {
    close(stream->fd);
    stream->fd = -1;
    search.handle = nullptr;
  }
}

void FindNextEntry(DirectorySearch& search) noexcept { ReadEntry(search); }

std::uint64_t SearchSerial(const DirectorySearch& search) noexcept {
  if (search.handle == nullptr) return 0;
  const Stream& stream = StreamOf(search);
  std::uint64_t serial;
  std::memcpy(&serial, stream.records.data() + stream.last + offsetof(struct dirent64, d_ino),
              sizeof serial);
  return serial;
}

void CloseSearch(DirectorySearch& search) noexcept {
  SearchStatus = 0;
  if (search.handle == nullptr) return;
  Stream& stream = StreamOf(search);
  if (close(stream.fd) != 0) SearchStatus = errno;
  stream.fd = -1;
  search.handle = nullptr;
}

std::int32_t EnterDirectory(const char* dir) { return chdir(dir) == 0 ? 0 : errno; }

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

int EnteredFolder() noexcept { return held_folder; }

WorkingDirectory::WorkingDirectory() : fd_(open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}
WorkingDirectory::~WorkingDirectory() {
  if (fd_ >= 0) close(fd_);
}
bool WorkingDirectory::Return() const { return fd_ >= 0 && fchdir(fd_) == 0; }

bool EntersFolder(std::string_view name) {
  if (name.starts_with('.')) return false;  // hidden, and "." and ".."
  struct stat entry;
  return fstatat(AT_FDCWD, std::string(name).c_str(), &entry, AT_SYMLINK_NOFOLLOW) == 0 &&
         S_ISDIR(entry.st_mode);
}

bool DirectoryWritable() { return faccessat(AT_FDCWD, ".", W_OK, AT_EACCESS) == 0; }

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
