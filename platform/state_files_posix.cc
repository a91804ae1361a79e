// SPDX-License-Identifier: MIT
// The records on Linux: the state folder walked and held by descriptors,
// the lock an flock of a lock file (let go by the kernel when the process
// ends, however it ends).
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

#include "rename.h"
#include "state_files.h"
#include "system_error.h"

namespace {

std::string Mode(mode_t mode) {
  char text[8];
  std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
  return text;
}

// What a folder or file of the state folder is to be.
enum class Trust {
  kAbove,   // a folder on the way to it: the user's or root's, and
            // writable by no one else unless sticky
  kFolder,  // one nametidy-here makes: the user's, mode 0700 at most
  kFile,    // likewise, a regular file, mode 0600 at most
};

// What is wrong with the entry that `found` tells of, for `trust`; "" if
// nothing is.
std::string Untrusted(const struct stat& found, Trust trust) {
  const uid_t me = geteuid();
  if (trust == Trust::kFile ? !S_ISREG(found.st_mode) : !S_ISDIR(found.st_mode))
    return trust == Trust::kFile ? "is not a regular file" : "is not a folder";
  if (trust == Trust::kAbove) {
    if (found.st_uid != me && found.st_uid != 0)
      return "is owned by user " + std::to_string(found.st_uid) + ", neither you nor root";
    if ((found.st_mode & S_ISVTX) == 0 && (found.st_mode & S_IWOTH) != 0)
      return "may be written by every user (mode " + Mode(found.st_mode) + ")";
    if ((found.st_mode & S_ISVTX) == 0 && (found.st_mode & S_IWGRP) != 0)
      return "may be written by the users of group " + std::to_string(found.st_gid) + " (mode " +
             Mode(found.st_mode) + ")";
    return {};
  }
  if (found.st_uid != me)
    return "is owned by user " + std::to_string(found.st_uid) + ", not by you";
  if ((found.st_mode & 077) != 0)
    return "is open to other users (mode " + Mode(found.st_mode) + "; nametidy-here makes " +
           (trust == Trust::kFile ? "records 0600)" : "its folders 0700)");
  return {};
}

// Opens the entry `name` of the folder `at` (a descriptor) as a folder of
// `trust`, never through a symbolic link, making it (mode 0700) where
// `make` and it is missing: the descriptor, or -1 and `problem` (naming
// `path`, the entry's path). Adds `path` to `made` where it made it.
int OpenFolderAt(int at, const std::string& name, const std::string& path, Trust trust, bool make,
                 std::string& problem, std::vector<std::string>* made = nullptr) {
  int fd = openat(at, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0 && errno == ENOENT && make) {
    if (mkdirat(at, name.c_str(), 0700) == 0) {
      if (made != nullptr) made->push_back(path);
    } else if (errno != EEXIST) {
      problem = SystemError{errno, "mkdirat", "cannot make the state folder " + path}.Describe();
      return -1;
    }
    fd = openat(at, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  }
  if (fd < 0) {
    const int error = errno;
    struct stat link;
    if ((error == ELOOP || error == ENOTDIR) &&
        fstatat(at, name.c_str(), &link, AT_SYMLINK_NOFOLLOW) == 0)
      problem = path + (S_ISLNK(link.st_mode) ? " is a symbolic link" : " is not a folder");
    else
      problem = SystemError{error, "openat", "cannot open the state folder " + path}.Describe();
    return -1;
  }
  struct stat found;
  if (fstat(fd, &found) != 0) {
    problem = SystemError{errno, "fstat", "cannot look at " + path}.Describe();
  } else if (const std::string wrong = Untrusted(found, trust); !wrong.empty()) {
    problem = path + " " + wrong;
  } else {
    return fd;
  }
  close(fd);
  return -1;
}

// Opens the folder at the absolute `path` a component at a time from "/",
// each held to Trust::kAbove but the last, held to Trust::kFolder, making
// those missing (mode 0700). A symbolic link on the way is followed only
// where it is the user's or root's (the folder it is in was checked, and
// only they could have made it there), and what it names is walked in
// turn. The descriptor, or -1 and `problem`; the folders it made are added
// to `made`, outermost first.
int OpenStateFolder(const std::string& path, std::string& problem, std::vector<std::string>& made,
                    bool make = true) {
  std::vector<std::string> left;  // the components still to walk, last first
  const auto push_components = [&](std::string_view text) {
    std::vector<std::string> parts;
    for (std::size_t at = 0; at < text.size();) {
      const std::size_t end = std::min(text.find('/', at), text.size());
      if (end > at && text.substr(at, end - at) != ".")
        parts.emplace_back(text.substr(at, end - at));
      at = end + 1;
    }
    left.insert(left.end(), parts.rbegin(), parts.rend());
  };
  push_components(path);
  int fd = open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    problem = SystemError{errno, "open", "cannot open /"}.Describe();
    return -1;
  }
  std::string walked;  // the path so far, for messages
  int links = 0;
  while (!left.empty()) {
    const std::string name = left.back();
    left.pop_back();
    const std::string here = walked + "/" + name;
    struct stat found;
    if (name != ".." && fstatat(fd, name.c_str(), &found, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISLNK(found.st_mode)) {
      if (found.st_uid != geteuid() && found.st_uid != 0) {
        problem = here + " is a symbolic link of user " + std::to_string(found.st_uid) +
                  ", neither you nor root";
        close(fd);
        return -1;
      }
      std::vector<char> target(static_cast<std::size_t>(found.st_size) + 2);
      const ssize_t length = readlinkat(fd, name.c_str(), target.data(), target.size());
      if (length < 0 || static_cast<std::size_t>(length) >= target.size() || ++links > 40) {
        problem = length < 0
                      ? SystemError{errno, "readlinkat", "cannot read the link " + here}.Describe()
                      : here + " leads through too many symbolic links";
        close(fd);
        return -1;
      }
      const std::string_view to(target.data(), static_cast<std::size_t>(length));
      push_components(to);
      if (to.starts_with('/')) {
        close(fd);
        fd = open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        walked.clear();
        if (fd < 0) {
          problem = SystemError{errno, "open", "cannot open /"}.Describe();
          return -1;
        }
      }
      continue;
    }
    const Trust trust = left.empty() ? Trust::kFolder : Trust::kAbove;
    const int next = OpenFolderAt(fd, name, here, trust, make, problem, &made);
    close(fd);
    if (next < 0) return -1;
    fd = next;
    walked = here;
  }
  return fd;
}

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
  fd_ = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd_ < 0) return SystemError{errno, "open", "cannot make " + path}.Describe();
  size_ = 0;
  folder_ = path.substr(0, path.rfind('/'));
  // The record's name in its folder is on the disk before any rename.
  if (!SyncFolder())
    return SystemError{error_, "fsync", "cannot write the name of " + path + " to the disk"}
        .Describe();
  return {};
}

bool RecordFile::SyncFolder() noexcept {
  const int dir = open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return Failed(errno);
  // EINVAL: a file system that has nothing to flush for a folder.
  const bool synced = fsync(dir) == 0 || errno == EINVAL;
  const int error = errno;
  close(dir);
  return synced || Failed(error);
}

std::string RecordFile::OpenToAppend(const std::string& path, std::size_t whole) {
  fd_ = open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NOFOLLOW);
  if (fd_ < 0) return SystemError{errno, "open", "cannot write " + path}.Describe();
  struct stat now;
  if (fstat(fd_, &now) != 0) return SystemError{errno, "fstat", "cannot write " + path}.Describe();
  if (static_cast<std::size_t>(now.st_size) > whole &&
      ftruncate(fd_, static_cast<off_t>(whole)) != 0)
    return SystemError{errno, "ftruncate", "cannot write " + path}.Describe();
  size_ = std::min<std::uint64_t>(static_cast<std::uint64_t>(now.st_size), whole);
  return {};
}

bool RecordFile::TruncateTo(std::uint64_t size) noexcept {
  if (ftruncate(fd_, static_cast<off_t>(size)) != 0) return Failed(errno);
  size_ = size;
  return true;
}

RecordFile::Reserved RecordFile::Reserve(std::uint64_t bytes) noexcept {
  if (fallocate(fd_, FALLOC_FL_KEEP_SIZE, static_cast<off_t>(size_), static_cast<off_t>(bytes)) ==
      0)
    return Reserved::kDone;
  if (NotSupportedHere(errno, Feature::kAllocation)) return Reserved::kUnsupported;
  Failed(errno);
  return Reserved::kFailed;
}

std::string RecordFile::CheckAt(const std::string& path) const {
  struct stat mine, there;
  if (fstat(fd_, &mine) != 0) return SystemError{errno, "fstat", "cannot be looked at"}.Describe();
  if (stat(path.c_str(), &there) != 0)
    return errno == ENOENT ? "is gone"
                           : SystemError{errno, "stat", "cannot be looked at"}.Describe();
  if (there.st_dev != mine.st_dev || there.st_ino != mine.st_ino) return "is another file now";
  if (static_cast<std::uint64_t>(mine.st_size) != size_)
    return "holds " + std::to_string(mine.st_size) + " bytes, not the " + std::to_string(size_) +
           " written";
  return {};
}

bool RecordFile::Append(std::string_view bytes) noexcept {
  while (!bytes.empty()) {
    const ssize_t wrote = write(fd_, bytes.data(), bytes.size());
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return Failed(wrote == 0 ? ENOSPC : errno);
    bytes.remove_prefix(static_cast<std::size_t>(wrote));
    size_ += static_cast<std::uint64_t>(wrote);
  }
  return true;
}

bool RecordFile::Sync() noexcept { return fsync(fd_) == 0 || Failed(errno); }

FolderRecords::~FolderRecords() {
  try {
    if (!keep_) Unmake();
  } catch (...) {  // out of memory: what was made stays, as it would after a kill
  }
  if (lock_ >= 0) close(lock_);  // and with it the lock
  if (folder_fd_ >= 0) close(folder_fd_);
  if (state_fd_ >= 0) close(state_fd_);
}

Locking FolderRecords::Open(const std::string& state, const std::string& key, bool wait,
                            bool lock) {
  const auto failed = [](std::string problem) {
    return Locking{LockResult::kFailed, std::move(problem)};
  };
  std::string problem;
  state_fd_ = OpenStateFolder(state, problem, made_);
  if (state_fd_ < 0) return failed(problem);
  state_ = state;
  folder_ = state + "/" + key;
  folder_fd_ = OpenFolderAt(state_fd_, key, folder_, Trust::kFolder, true, problem, &made_);
  if (folder_fd_ < 0) return failed(problem);
  if (!lock) return {};
  const std::string lock_path = folder_ + "/lock";
  // The lock is taken on the file that is at its path once it is held: one
  // that a run which made it took away meanwhile is not the lock.
  for (int tries = 0;; ++tries) {
    constexpr int kFlags = O_RDWR | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW;
    made_lock_ = true;
    lock_ = openat(folder_fd_, "lock", kFlags | O_CREAT | O_EXCL, 0600);
    if (lock_ < 0 && errno == EEXIST) {
      made_lock_ = false;
      lock_ = openat(folder_fd_, "lock", kFlags);
    }
    if (lock_ < 0) {
      made_lock_ = false;
      if (errno == ELOOP) return failed(lock_path + " is a symbolic link");
      if (errno == ENOENT && tries < 10) continue;
      return failed(
          SystemError{errno, "openat", "cannot write in the state folder " + folder_}.Describe());
    }
    // Made here or not, a lock that is not held here is not taken away.
    const bool made = std::exchange(made_lock_, false);
    struct stat found, there;
    if (fstat(lock_, &found) != 0)
      return failed(SystemError{errno, "fstat", "cannot look at " + lock_path}.Describe());
    if (const std::string wrong = Untrusted(found, Trust::kFile); !wrong.empty())
      return failed(lock_path + " " + wrong);
    if (flock(lock_, LOCK_EX | (wait ? 0 : LOCK_NB)) != 0) {
      if (errno == EWOULDBLOCK) return {LockResult::kBusy, {}};
      return failed(SystemError{errno, "flock", "cannot lock " + lock_path}.Describe());
    }
    made_lock_ = made;
    if (fstatat(folder_fd_, "lock", &there, AT_SYMLINK_NOFOLLOW) == 0 &&
        there.st_ino == found.st_ino && there.st_dev == found.st_dev)
      return {};
    close(lock_);
    lock_ = -1;
    if (tries == 10)
      return failed("cannot lock " + lock_path + ": it is made and taken away again");
  }
}

FolderRecords::StateOpening FolderRecords::OpenState(const std::string& state) {
  std::string problem;
  state_ = state;
  struct stat found;
  if (stat(state.c_str(), &found) != 0 && errno == ENOENT) return {StateResult::kNone, {}};
  state_fd_ = OpenStateFolder(state, problem, made_, false);
  if (state_fd_ < 0) return {StateResult::kFailed, problem};
  return {};
}

std::vector<std::string> FolderRecords::Keys() const {
  std::vector<std::string> keys;
  const int fd = state_fd_ < 0 ? -1 : dup(state_fd_);
  DIR* dir = fd < 0 ? nullptr : fdopendir(fd);
  if (dir == nullptr) {
    if (fd >= 0) close(fd);
    return keys;
  }
  rewinddir(dir);
  while (const dirent* entry = readdir(dir))
    if (IsKeyName(entry->d_name)) keys.emplace_back(entry->d_name);
  closedir(dir);
  std::sort(keys.begin(), keys.end());
  return keys;
}

std::string FolderRecords::DeletePass(const std::string& name) {
  if (unlinkat(folder_fd_, name.c_str(), 0) != 0)
    return SystemError{errno, "unlinkat", "cannot delete " + folder_ + "/" + name}.Describe();
  return {};
}

void FolderRecords::Unmake() {
  // The lock first, while it is held; then the folders, innermost first,
  // where they are empty.
  if (made_lock_ && folder_fd_ >= 0) unlinkat(folder_fd_, "lock", 0);
  made_lock_ = false;
  for (auto folder = made_.rbegin(); folder != made_.rend(); ++folder)
    if (rmdir(folder->c_str()) != 0) break;
  made_.clear();
}

std::vector<std::string> FolderRecords::Named(const std::string& key,
                                              bool (*is)(std::string_view)) const {
  const std::string folder = key.empty() ? folder_ : state_ + "/" + key;
  std::vector<std::string> paths;
  // Another key's folder is held to the rule of this one's; one that is
  // not kept so holds no records of this user's.
  std::string problem;
  const int fd = key.empty() ? dup(folder_fd_)
                             : OpenFolderAt(state_fd_, key, folder, Trust::kFolder, false, problem);
  if (fd < 0) return paths;
  DIR* dir = fdopendir(fd);
  if (dir == nullptr) {
    close(fd);
    return paths;
  }
  rewinddir(dir);  // a copy of a descriptor shares where the last reading ended
  while (const dirent* entry = readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (is(name)) paths.push_back(folder + "/" + std::string(name));
  }
  closedir(dir);
  return paths;
}

std::vector<std::string> FolderRecords::KeysElsewhere(const EntryIdentity& identity) const {
  std::vector<std::string> keys;
  const int fd = dup(state_fd_);
  DIR* dir = fd < 0 ? nullptr : fdopendir(fd);
  if (dir == nullptr) {
    if (fd >= 0) close(fd);
    return keys;
  }
  rewinddir(dir);  // a copy of a descriptor shares where the last reading ended
  while (const dirent* entry = readdir(dir))
    if (KeyOfSerialElsewhere(entry->d_name, identity)) keys.emplace_back(entry->d_name);
  closedir(dir);
  std::sort(keys.begin(), keys.end());
  return keys;
}

Locking FolderRecords::TakeOver(const std::string& key,
                                const std::function<bool(const std::string&)>& ours,
                                std::size_t& moved) {
  moved = 0;
  const std::string from = state_ + "/" + key;
  const int lock = open((from + "/lock").c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
  struct stat found;
  if (lock >= 0 && (fstat(lock, &found) != 0 || !Untrusted(found, Trust::kFile).empty())) {
    close(lock);
    return {LockResult::kFailed, from + "/lock is not a lock of the user's"};
  }
  if (lock >= 0 && flock(lock, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    close(lock);
    if (error == EWOULDBLOCK) return {LockResult::kBusy, {}};
    return {LockResult::kFailed,
            SystemError{error, "flock", "cannot lock " + from + "/lock"}.Describe()};
  }
  // Within the state folder, held open: a record moves from one key's
  // folder to another's by the one no-replace rename, whose fallbacks make
  // their private names there, never in the folder tidied.
  const auto within = [&](const std::string& path) { return path.substr(state_.size() + 1); };
  const auto move_record = [&](const std::string& from_path, const std::string& to_path) {
    return RenameNoReplace(state_fd_, within(from_path).c_str(), within(to_path).c_str());
  };
  std::vector<std::pair<std::string, std::string>> done;  // from, to
  std::string problem;
  for (const std::string& pass : Passes(key)) {
    if (!ours(pass)) continue;
    const std::string to = folder_ + pass.substr(from.size());
    if (const int error = move_record(pass, to)) {
      problem = SystemError{error, "RenameNoReplace", "cannot move " + pass + " to " + folder_}
                    .Describe();
      // Back where they were, so that the records of a pass are not split.
      for (const auto& [back, made] : done)
        if (move_record(made, back) != 0) problem += "; " + made + " is left there";
      done.clear();
      break;
    }
    done.emplace_back(pass, to);
  }
  if (lock >= 0) close(lock);
  moved = done.size();
  if (moved > 0) keep_ = true;  // records are kept here now
  if (!problem.empty()) return {LockResult::kFailed, problem};
  return {};
}

std::string ReadRecordFile(const std::string& path, std::string& bytes) {
  // O_NONBLOCK: a fifo planted in its place is looked at, never waited on.
  const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ELOOP) return path + " is a symbolic link; it is left as it is";
    return SystemError{errno, "open", "cannot read " + path}.Describe();
  }
  struct stat found;
  std::string problem;
  if (fstat(fd, &found) != 0)
    problem = SystemError{errno, "fstat", "cannot look at " + path}.Describe();
  else if (const std::string wrong = Untrusted(found, Trust::kFile); !wrong.empty())
    problem = path + " " + wrong + "; it is left as it is";
  else
    problem = ReadWithinBound(
        path, static_cast<std::uint64_t>(found.st_size),
        [fd](std::span<char> buffer, std::int32_t& error) -> std::int64_t {
          for (;;) {
            const ssize_t got = read(fd, buffer.data(), buffer.size());
            if (got >= 0) return got;
            if (errno != EINTR) {
              error = errno;
              return -1;
            }
          }
        },
        bytes);
  close(fd);
  return problem;
}
