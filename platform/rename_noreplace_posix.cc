// SPDX-License-Identifier: MIT
// The no-replace rename of rename.h on POSIX, with its fallbacks.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "rename.h"

namespace {

int SystemRenameNoReplace(int dir, const char* from, const char* to) {
  return renameat2(dir, from, dir, to, RENAME_NOREPLACE);
}

int SystemLink(int dir, const char* from, const char* to) {
  return linkat(dir, from, dir, to, 0);  // flags 0: a symlink is linked itself
}

int SystemRename(int dir, const char* from, const char* to) { return renameat(dir, from, dir, to); }

int SystemCreateFile(int dir, const char* name) {
  return openat(dir, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
}

int SystemMakeDirectory(int dir, const char* name) { return mkdirat(dir, name, 0700); }

// The errno of the call that just failed. A failure never passes for a
// success, even from a call (or a stand-in) that left errno at 0.
int LastError() { return errno != 0 ? errno : EIO; }

// Whether `now` is the entry `entry`.
bool SameEntry(const struct stat& now, const struct stat& entry) {
  return now.st_dev == entry.st_dev && now.st_ino == entry.st_ino;
}

// Whether `name` in `dir` is, not following a symlink, the entry `entry`,
// which another name keeps alive meanwhile.
bool IsEntry(int dir, const char* name, const struct stat& entry) {
  struct stat now;
  return fstatat(dir, name, &now, AT_SYMLINK_NOFOLLOW) == 0 && SameEntry(now, entry);
}

// Whether `name` in `dir` is still the placeholder `made`: the same inode,
// of the same kind and size, and unchanged since (its ctime). An inode
// number alone could have been given to a new entry once the placeholder
// was deleted; the descriptor that would prevent that cannot be held open
// across the rename, since a FUSE file system then keeps the replaced file
// as a visible .fuse_hidden entry in the directory being searched.
bool IsPlaceholder(int dir, const char* name, const struct stat& made) {
  struct stat now;
  return fstatat(dir, name, &now, AT_SYMLINK_NOFOLLOW) == 0 && SameEntry(now, made) &&
         now.st_mode == made.st_mode && now.st_size == made.st_size &&
         now.st_ctim.tv_sec == made.st_ctim.tv_sec && now.st_ctim.tv_nsec == made.st_ctim.tv_nsec;
}

// Takes the placeholder `made` away again, if `name` still is it.
void DropPlaceholder(int dir, const char* name, const struct stat& made) {
  if (IsPlaceholder(dir, name, made)) unlinkat(dir, name, S_ISDIR(made.st_mode) ? AT_REMOVEDIR : 0);
}

// Makes an empty file `name` that nothing held: 0 and its identity in
// `made`, or an errno. A descriptor of 0, 1 or 2 is as good as any.
int MakeFilePlaceholder(int dir, const char* name, struct stat& made, const RenameCalls& calls) {
  const int fd = calls.create_file(dir, name);
  if (fd < 0) return LastError();
  const int stat_error = fstat(fd, &made) == 0 ? 0 : LastError();
  close(fd);
  if (stat_error != 0) {
    // fstat of a descriptor just opened does not fail in practice; should
    // it, the empty file it was made for goes again.
    unlinkat(dir, name, 0);
  }
  return stat_error;
}

// How many private names are tried before the link path gives up: one is
// taken only by a file left from an earlier run of the same process id.
constexpr unsigned kAsideAttempts = 100;

// Makes the private name of the link path as an empty file: 0, its name in
// `aside` and its identity in `made`; or an errno.
int MakeAside(int dir, AsideName& aside, struct stat& made, const RenameCalls& calls) {
  for (unsigned attempt = 0;; ++attempt) {
    aside = MakeAsideName(attempt);
    const int error = MakeFilePlaceholder(dir, aside.data(), made, calls);
    if (error != EEXIST || attempt + 1 == kAsideAttempts) return error;
  }
}

// What became of the entry that was moved from `name` onto the private name
// `aside`.
enum class Moved {
  kOurs,             // it was `ours`, which `other` still bears; deleted
  kOursAlone,        // it was `ours`, but `other` no longer bore it; given back
  kTheirsGivenBack,  // it was another entry; given back to `name`
  kOursKept,         // the same, but `name` was taken again; kept
  kTheirsKept,       // it was another entry, and `name` was taken again; kept
};

// Deletes the private name `aside` if it is the entry `ours` and the name
// `other` still bears that too; otherwise gives the entry back to `name` by
// a link, which cannot replace, and then drops the private name. (Whether
// the other name bears the entry is asked of that name itself, not of the
// entry's link count, which not every file system keeps.)
Moved SettleAside(int dir, const char* aside, const char* name, const char* other,
                  const struct stat& ours, const RenameCalls& calls) {
  struct stat moved;
  if (fstatat(dir, aside, &moved, AT_SYMLINK_NOFOLLOW) != 0) return Moved::kTheirsKept;
  const bool is_ours = SameEntry(moved, ours);
  if (is_ours && IsEntry(dir, other, ours)) {
    unlinkat(dir, aside, 0);
    return Moved::kOurs;
  }
  if (calls.link(dir, aside, name) != 0) return is_ours ? Moved::kOursKept : Moved::kTheirsKept;
  unlinkat(dir, aside, 0);
  return is_ours ? Moved::kOursAlone : Moved::kTheirsGivenBack;
}

// The ends of steps 2 and 3 below; each returns 0 or an errno.
int LinkThenMoveAside(int dir, const char* from, const char* to, const RenameCalls& calls);
int RenameOntoPlaceholder(int dir, const char* from, const char* to, const RenameCalls& calls);

}  // namespace

const RenameCalls kSystemRenameCalls = {SystemRenameNoReplace, SystemLink,
                                        SystemRename,          SystemRename,
                                        SystemCreateFile,      SystemMakeDirectory};

AsideName MakeAsideName(unsigned attempt) noexcept {
  AsideName name{};
  std::snprintf(name.data(), name.size(), ".nametidy-aside-%ld-%u", static_cast<long>(getpid()),
                attempt);
  return name;
}

int RenameNoReplace(int dir, const char* from, const char* to, const RenameCalls& calls) noexcept {
  // 1. renameat2 with RENAME_NOREPLACE: atomic. A file system without the
  //    flag says EINVAL, an old kernel ENOSYS, some stacked ones ENOTTY.
  if (calls.rename_noreplace(dir, from, to) == 0) return 0;
  const int error = LastError();
  if (!NotSupportedHere(error, Feature::kNoReplaceFlag)) return error;
  // 2. A hard link under the new name, then the old name taken away.
  // 3. The new name reserved by a placeholder, then a rename onto it.
  return LinkThenMoveAside(dir, from, to, calls);
}

namespace {

// Step 2. linkat never replaces, so the refusal to replace is atomic, and
// the link is the moment the rename takes: from then on the new name is the
// entry's. The old name is not its own any more, and another process may put
// an entry of its own there, by a rename, before the old name is deleted. So
// the old name is never deleted where it stands: it is moved onto a private
// name (see MakeAsideName) that an exclusive create made first, and deleted
// there only if it is still the entry linked, and the new name bears that
// too. Anything else moved there is given back by a link, which cannot
// replace; the rename has still taken then, since the new name bears the
// entry. Should the old name be taken once more before that, the other
// entry stays under the private name, which is still better than deleting
// it. What is left assumed, as of every placeholder here: no other process
// deletes the private name and puts an entry of its own there. A crash
// part-way leaves the private name behind, holding an empty file, or the
// entry, or the other process's entry; the cleaning leaves such a name as it
// is. One window cannot be closed: should another process replace the new
// name between the check of the private name and its unlink, our entry is
// lost, just as an atomic rename followed by that other rename would lose
// it.
int LinkThenMoveAside(int dir, const char* from, const char* to, const RenameCalls& calls) {
  AsideName aside;
  struct stat placeholder;
  if (const int error = MakeAside(dir, aside, placeholder, calls); error != 0) return error;

  if (calls.link(dir, from, to) != 0) {
    const int error = LastError();
    DropPlaceholder(dir, aside.data(), placeholder);
    // A directory, or a file system without hard links, says EPERM (some
    // say EOPNOTSUPP, a FUSE file system without the operation ENOSYS); any
    // other error is the rename's answer.
    if (!NotSupportedHere(error, Feature::kHardLink)) return error;
    return RenameOntoPlaceholder(dir, from, to, calls);
  }

  // The entry linked: what the new name holds now, which no other process
  // had a reason to touch.
  struct stat linked;
  if (fstatat(dir, to, &linked, AT_SYMLINK_NOFOLLOW) != 0) {
    const int error = LastError();  // the new name went at once: the old one stays
    DropPlaceholder(dir, aside.data(), placeholder);
    return error;
  }

  if (calls.move_aside(dir, from, aside.data()) != 0) {
    const int error = LastError();
    DropPlaceholder(dir, aside.data(), placeholder);
    // An old name that is no longer the entry needs nothing more: the entry
    // has the new name alone, as a rename leaves it.
    if (!IsEntry(dir, from, linked)) return 0;
    // The old name cannot go: take the new one away again, so that the
    // entry is not left under two names, by the same way and only while it
    // is still this link.
    if (MakeAside(dir, aside, placeholder, calls) != 0) return error;
    if (calls.move_aside(dir, to, aside.data()) != 0) {
      DropPlaceholder(dir, aside.data(), placeholder);
      return error;
    }
    // Should the old name have gone meanwhile after all, the new one is
    // given back, and the rename has taken.
    if (SettleAside(dir, aside.data(), to, from, linked, calls) == Moved::kOursAlone) return 0;
    return error;
  }

  switch (SettleAside(dir, aside.data(), from, to, linked, calls)) {
    case Moved::kOursAlone:
    case Moved::kOursKept: return EEXIST;  // another entry has the new name now, not ours
    case Moved::kOurs:
    case Moved::kTheirsGivenBack:
    case Moved::kTheirsKept: break;
  }
  return 0;
}

// Step 3.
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
  if (fstatat(dir, from, &entry, AT_SYMLINK_NOFOLLOW) != 0) return LastError();
  struct stat placeholder;
  if (S_ISDIR(entry.st_mode)) {
    if (calls.make_directory(dir, to) != 0) return LastError();
    // Between mkdirat and this, another process may have put an entry of
    // its own in the place of the new directory: then it is not to be
    // touched, since it is no longer certain to be ours.
    if (fstatat(dir, to, &placeholder, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(placeholder.st_mode))
      return EEXIST;
  } else if (const int error = MakeFilePlaceholder(dir, to, placeholder, calls); error != 0) {
    return error;
  }
  if (calls.rename_onto_placeholder(dir, from, to) == 0) return 0;
  // The rename failed: the placeholder goes again, if it is still ours.
  const int error = LastError();
  DropPlaceholder(dir, to, placeholder);
  return error;
}

}  // namespace
