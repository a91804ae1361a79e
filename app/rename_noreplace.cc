// SPDX-License-Identifier: MIT
#include "rename_noreplace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace {

int SystemRenameNoReplace(int dir, const char* from, const char* to) {
  return renameat2(dir, from, dir, to, RENAME_NOREPLACE);
}

int SystemLink(int dir, const char* from, const char* to) {
  return linkat(dir, from, dir, to, 0);  // flags 0: a symlink is linked itself
}

int SystemUnlink(int dir, const char* name) { return unlinkat(dir, name, 0); }

int SystemRename(int dir, const char* from, const char* to) { return renameat(dir, from, dir, to); }

// Whether `name` in `dir` is, not following a symlink, the entry `entry`,
// which another name keeps alive meanwhile.
bool IsEntry(int dir, const char* name, const struct stat& entry) {
  struct stat now;
  return fstatat(dir, name, &now, AT_SYMLINK_NOFOLLOW) == 0 && now.st_dev == entry.st_dev &&
         now.st_ino == entry.st_ino;
}

// Whether `name` in `dir` is still the placeholder `made`: the same inode,
// of the same kind and size, and unchanged since (its ctime). An inode
// number alone could have been given to a new entry once the placeholder
// was deleted; the descriptor that would prevent that cannot be held open
// across the rename, since a FUSE file system then keeps the replaced file
// as a visible .fuse_hidden entry in the directory being searched.
bool IsPlaceholder(int dir, const char* name, const struct stat& made) {
  struct stat now;
  return fstatat(dir, name, &now, AT_SYMLINK_NOFOLLOW) == 0 && now.st_dev == made.st_dev &&
         now.st_ino == made.st_ino && now.st_mode == made.st_mode && now.st_size == made.st_size &&
         now.st_ctim.tv_sec == made.st_ctim.tv_sec && now.st_ctim.tv_nsec == made.st_ctim.tv_nsec;
}

// The ends of steps 2 and 3 below; each returns 0 or an errno.
int UnlinkOldName(int dir, const char* from, const char* to, const RenameCalls& calls);
int RenameOntoPlaceholder(int dir, const char* from, const char* to, const RenameCalls& calls);

}  // namespace

const RenameCalls kSystemRenameCalls = {SystemRenameNoReplace, SystemLink, SystemUnlink,
                                        SystemRename};

int RenameNoReplace(int dir, const char* from, const char* to, const RenameCalls& calls) noexcept {
  // 1. renameat2 with RENAME_NOREPLACE: atomic. A file system without the
  //    flag says EINVAL, an old kernel ENOSYS, some stacked ones ENOTTY.
  if (calls.rename_noreplace(dir, from, to) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTTY) return errno;

  // 2. A hard link under the new name, then the old name unlinked. linkat
  //    never replaces, so the refusal to replace is atomic; the rename is
  //    not, since for a moment the entry has both names.
  if (calls.link(dir, from, to) == 0) return UnlinkOldName(dir, from, to, calls);
  // A directory, or a file system without hard links, says EPERM (some say
  // EOPNOTSUPP, a FUSE file system without the operation ENOSYS); any other
  // error is the rename's answer.
  if (errno != EPERM && errno != EOPNOTSUPP && errno != ENOSYS) return errno;

  // 3. The new name reserved by a placeholder, then a rename onto it.
  return RenameOntoPlaceholder(dir, from, to, calls);
}

namespace {

int UnlinkOldName(int dir, const char* from, const char* to, const RenameCalls& calls) {
  if (calls.unlink_old(dir, from) == 0) return 0;
  // The old name cannot go: take the new one away again, so that the entry
  // is not left under two names, but only while it is still this link.
  const int error = errno;
  struct stat entry;
  if (fstatat(dir, from, &entry, AT_SYMLINK_NOFOLLOW) == 0 && IsEntry(dir, to, entry))
    unlinkat(dir, to, 0);
  return error;
}

int RenameOntoPlaceholder(int dir, const char* from, const char* to, const RenameCalls& calls) {
  // Left is a plain rename, which would replace whatever holds the new name
  // by then. So the name is taken first, by an exclusive create that fails
  // if anything holds it: an empty file, or for a directory an empty
  // directory, which a rename replaces. The rename then replaces only the
  // placeholder. What is left assumed: no other process deletes the
  // placeholder and puts an entry of its own there in between. The open
  // search never meets the placeholder itself: by the next entry it has been
  // replaced by the renamed entry or taken away.
  struct stat entry;
  if (fstatat(dir, from, &entry, AT_SYMLINK_NOFOLLOW) != 0) return errno;
  const bool directory = S_ISDIR(entry.st_mode);
  struct stat placeholder;
  if (directory) {
    if (mkdirat(dir, to, 0700) != 0) return errno;
    if (fstatat(dir, to, &placeholder, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(placeholder.st_mode))
      return EEXIST;  // not to be touched: it is no longer certain to be ours
  } else {
    const int fd = openat(dir, to, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return errno;
    const int stat_error = fstat(fd, &placeholder) == 0 ? 0 : errno;
    close(fd);
    if (stat_error != 0) {
      // fstat of a descriptor just opened does not fail in practice; should
      // it, the empty placeholder it was made for goes again.
      unlinkat(dir, to, 0);
      return stat_error;
    }
  }
  if (calls.rename_onto_placeholder(dir, from, to) == 0) return 0;
  // The rename failed: the placeholder goes again, if it is still ours.
  const int error = errno;
  if (IsPlaceholder(dir, to, placeholder)) unlinkat(dir, to, directory ? AT_REMOVEDIR : 0);
  return error;
}

}  // namespace
