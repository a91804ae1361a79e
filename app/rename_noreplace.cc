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

}  // namespace

const RenameCalls kSystemRenameCalls = {SystemRenameNoReplace, SystemLink, SystemUnlink};

int RenameNoReplace(int dir, const char* from, const char* to, const RenameCalls& calls) noexcept {
  // 1. renameat2 with RENAME_NOREPLACE: atomic. A file system without the
  //    flag says EINVAL, an old kernel ENOSYS, some stacked ones ENOTTY.
  if (calls.rename_noreplace(dir, from, to) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTTY) return errno;

  // 2. linkat, then unlinkat of the old name: linkat never replaces, so this
  //    is atomic too. If the unlink fails, the new link goes again so that
  //    the entry is not left under two names.
  if (calls.link(dir, from, to) == 0) {
    if (calls.unlink_old(dir, from) == 0) return 0;
    const int error = errno;
    unlinkat(dir, to, 0);
    return error;
  }
  // A directory, or a file system without hard links, says EPERM (some say
  // EOPNOTSUPP); any other error is the rename's answer.
  if (errno != EPERM && errno != EOPNOTSUPP) return errno;

  // 3. A no-follow check that the new name is free, then a plain rename.
  //    Another process could take the name between the two; nothing better
  //    is left on such a file system.
  struct stat taken;
  if (fstatat(dir, to, &taken, AT_SYMLINK_NOFOLLOW) == 0) return EEXIST;
  if (errno != ENOENT) return errno;
  return renameat(dir, from, dir, to) == 0 ? 0 : errno;
}
