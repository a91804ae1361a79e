// SPDX-License-Identifier: MIT
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "record_store.h"

namespace {

// Makes the folder `path` and those above it that are missing, each mode
// 0700: 0 or an errno.
int MakeFolders(const std::string& path) {
  // Stops at each slash and at the end: "/a/b" makes "/a" at 2 and "/a/b" at 4. Starting at 1
  // skips the root.
  for (std::size_t at = 1; at <= path.size(); ++at) {
    if (at < path.size() && path[at] != '/') continue;
    const std::string part = path.substr(0, at);
    if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return errno;
  }
  // mkdir also says EEXIST where a plain file has the name, so only this tells whether the path is
  // really a folder.
  struct stat made;
  if (stat(path.c_str(), &made) != 0) return errno;
  return S_ISDIR(made.st_mode) ? 0 : ENOTDIR;
}

std::string Why(const std::string& what, int error) { return what + ": " + std::strerror(error); }

}  // namespace

const char kPathSeparator = '/';

std::string StateFolder(const char* xdg_state_home, const char* home) {
  if (xdg_state_home != nullptr && xdg_state_home[0] == '/')
    return std::string(xdg_state_home) + "/nametidy";
  if (home != nullptr && home[0] == '/') return std::string(home) + "/.local/state/nametidy";
  return {};
}

RecordFile::~RecordFile() {
  if (fd_ >= 0) close(fd_);
}

std::string RecordFile::Create(const std::string& path) {
  // O_EXCL makes an existing file, or a link of that name, an error, so no earlier record is
  // overwritten.
  fd_ = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd_ < 0) return Why("cannot make " + path, errno);
  // The record's name in its folder is on the disk before any rename.
  const std::string folder = path.substr(0, path.rfind('/'));
  // Syncing a file does not flush its name in the folder that holds it; that takes an fsync of the
  // folder itself.
  const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    fsync(dir);
    close(dir);
  }
  return {};
}

std::string RecordFile::OpenToAppend(const std::string& path, std::size_t whole) {
  // Without O_CREAT, a record that is gone is an error and not begun anew without its preamble.
  fd_ = open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NOFOLLOW);
  if (fd_ < 0) return Why("cannot write " + path, errno);
  struct stat now;
  if (fstat(fd_, &now) != 0) return Why("cannot write " + path, errno);
  // Only ever shortens: ftruncate on a file smaller than `whole` would fill it up with zeros.
  if (static_cast<std::size_t>(now.st_size) > whole &&
      ftruncate(fd_, static_cast<off_t>(whole)) != 0)
    return Why("cannot write " + path, errno);
  return {};
}

bool RecordFile::Append(std::string_view bytes) noexcept {
  // write may take only a part, so the rest is tried again. If a later try fails, the part already
  // written stays in the file, and ReadRecord finds it as a cut entry.
  while (!bytes.empty()) {
    const ssize_t wrote = write(fd_, bytes.data(), bytes.size());
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) {
      // A write of 0 bytes sets no errno, and callers are promised one.
      if (wrote == 0) errno = ENOSPC;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(wrote));
  }
  return true;
}

bool RecordFile::Sync() noexcept { return fsync(fd_) == 0; }

FolderRecords::~FolderRecords() {
  if (lock_ >= 0) close(lock_);  // and with it the lock
}

// The folders are made and state_ and folder_ set before the lock is tried, so Passes and NextPass
// have their paths even without `lock`. The lock is held until this object is destroyed.
std::string FolderRecords::Open(const std::string& state, const std::string& key, bool wait,
                                bool lock) {
  if (const int error = MakeFolders(state))
    return Why("cannot make the state folder " + state, error);
  state_ = state;
  folder_ = state + "/" + key;
  if (mkdir(folder_.c_str(), 0700) != 0 && errno != EEXIST)
    return Why("cannot make the state folder " + folder_, errno);
  if (!lock) return {};
  const std::string lock_path = folder_ + "/lock";
  lock_ = open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (lock_ < 0) return Why("cannot write in the state folder " + folder_, errno);
  // The folder must take the records too, not just the lock that was there.
  if (access(folder_.c_str(), W_OK) != 0)
    return Why("cannot write in the state folder " + folder_, errno);
  // The lock belongs to the open descriptor and not to the file's existence: a lock file left
  // behind by an ended process holds nobody up.
  if (flock(lock_, LOCK_EX | (wait ? 0 : LOCK_NB)) != 0) {
    if (errno == EWOULDBLOCK) return "busy";
    return Why("cannot lock " + lock_path, errno);
  }
  return {};
}

std::vector<std::string> FolderRecords::Passes(const std::string& key) const {
  const std::string folder = key.empty() ? folder_ : state_ + "/" + key;
  std::vector<std::string> passes;
  DIR* dir = opendir(folder.c_str());
  // A folder that cannot be opened gives an empty list, the same as one without passes.
  if (dir == nullptr) return passes;
  while (const dirent* entry = readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (IsPassName(name)) passes.push_back(folder + "/" + std::string(name));
  }
  closedir(dir);
  // readdir gives names in no set order; NextPass relies on the last being the highest.
  std::sort(passes.begin(), passes.end());
  return passes;
}

std::vector<std::string> FolderRecords::KeysElsewhere(const EntryIdentity& identity) const {
  std::vector<std::string> keys;
  DIR* dir = opendir(state_.c_str());
  if (dir == nullptr) return keys;
  while (const dirent* entry = readdir(dir))
    if (KeyOfSerialElsewhere(entry->d_name, identity)) keys.emplace_back(entry->d_name);
  closedir(dir);
  std::sort(keys.begin(), keys.end());
  return keys;
}

namespace {

// Renames the record `from` to `to`, never over another: 0 or an errno.
// Where the file system cannot rename without replacing, a link and an
// unlink do the same.
int MoveRecord(const std::string& from, const std::string& to) {
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  // EINVAL is a file system without RENAME_NOREPLACE, ENOSYS a kernel without the call. Any other
  // error, such as EEXIST for a name already taken, is final.
  if (errno != EINVAL && errno != ENOSYS) return errno;
  // link fails where `to` exists, so this way does not replace a record either.
  if (link(from.c_str(), to.c_str()) != 0) return errno;
  if (unlink(from.c_str()) == 0) return 0;
  const int error = errno;
  unlink(to.c_str());  // not in both folders
  return error;
}

}  // namespace

// Lists the passes under `key`, moves those that `ours` accepts one by one, and keeps each move in
// `done` so that a failure can be undone. It needs Open first, for state_ and folder_.
std::string FolderRecords::TakeOver(const std::string& key,
                                    const std::function<bool(const std::string&)>& ours,
                                    std::size_t& moved) {
  moved = 0;
  const std::string from = state_ + "/" + key;
  const int lock = open((from + "/lock").c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
  // Does not wait: if two processes each held their own folder's lock and took over from the
  // other, waiting would never end.
  if (lock >= 0 && flock(lock, LOCK_EX | LOCK_NB) != 0) {
    // Saved first, since close may change errno.
    const int error = errno;
    close(lock);
    return error == EWOULDBLOCK ? "busy" : Why("cannot lock " + from + "/lock", error);
  }
  std::vector<std::pair<std::string, std::string>> done;  // from, to
  std::string problem;
  for (const std::string& pass : Passes(key)) {
    if (!ours(pass)) continue;
    // What is left of the path after `from` is the separator and the name, so "/000003.pass" keeps
    // its number in this folder.
    const std::string to = folder_ + pass.substr(from.size());
    if (const int error = MoveRecord(pass, to)) {
      problem = Why("cannot move " + pass + " to " + folder_, error);
      // Back where they were, so that the records of a pass are not split.
      for (const auto& [back, made] : done)
        if (MoveRecord(made, back) != 0) problem += "; " + made + " is left there";
      // Emptied so that `moved` comes out as 0 after a failure.
      done.clear();
      break;
    }
    done.emplace_back(pass, to);
  }
  if (lock >= 0) close(lock);
  moved = done.size();
  return problem;
}

bool ReadWholeFile(const std::string& path, std::string& bytes) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  bytes.clear();
  char buffer[65536];
  for (;;) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    // A signal that interrupts the read is no error; the same read is tried again.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      // The caller is to see the errno of read, which close could overwrite.
      const int error = errno;
      close(fd);
      errno = error;
      return false;
    }
    if (got == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
  close(fd);
  return true;
}
