// SPDX-License-Identifier: MIT
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cstring>

#include "entry_identity.h"
#include "folder.h"

namespace {

EntryKind KindOf(unsigned mode) {
  if (S_ISREG(mode)) return EntryKind::kFile;
  if (S_ISDIR(mode)) return EntryKind::kDirectory;
  if (S_ISLNK(mode)) return EntryKind::kSymlink;
  return EntryKind::kOther;
}

// File systems whose inode numbers do not stay with an entry: vfat and
// exfat number inodes by where the directory entry lies, and FUSE hands
// out its own unless the file system asked for use_ino.
constexpr long kUnstableFileSystems[] = {
    0x4d44,      // MSDOS_SUPER_MAGIC (vfat)
    0x2011BAB0,  // EXFAT_SUPER_MAGIC
    0x65735546,  // FUSE_SUPER_MAGIC
};

}  // namespace

EntryIdentity IdentifyEntry(const NameString& name) noexcept {
  return IdentifyPath(TerminatedName(name).data());
}

EntryIdentity IdentifyNamed(std::string_view name) {
  if (name.size() > kNameCapacity) return {};
  return IdentifyAt(EnteredFolder(), std::string(name).c_str());
}

EntryIdentity IdentifyFolderAt(const std::string& path) {
  const EntryIdentity identity = IdentifyPath(path.c_str());
  return identity.kind == EntryKind::kDirectory ? identity : EntryIdentity{};
}

EntryIdentity IdentifyPath(const char* path) noexcept { return IdentifyAt(AT_FDCWD, path); }

EntryIdentity IdentifyAt(int folder, const char* name) noexcept {
  EntryIdentity identity;
  struct statx found;
  // AT_STATX_DONT_SYNC: a network file system answers from its cache;
  // AT_NO_AUTOMOUNT: a mount point is looked at, not mounted.
  if (statx(folder, name, AT_SYMLINK_NOFOLLOW | AT_STATX_DONT_SYNC | AT_NO_AUTOMOUNT,
            STATX_TYPE | STATX_INO | STATX_SIZE | STATX_MTIME | STATX_BTIME, &found) != 0)
    return identity;
  identity.known = true;
  identity.kind = KindOf(found.stx_mode);
  identity.device = makedev(found.stx_dev_major, found.stx_dev_minor);  // as st_dev
  identity.serial = found.stx_ino;
  // The birth time only where the file system reports it in stx_mask.
  identity.has_birth = (found.stx_mask & STATX_BTIME) != 0;
  if (identity.has_birth) {
    identity.birth_seconds = found.stx_btime.tv_sec;
    identity.birth_nanoseconds = found.stx_btime.tv_nsec;
  }
  identity.size = found.stx_size;
  identity.modified_seconds = found.stx_mtime.tv_sec;
  identity.modified_nanoseconds = found.stx_mtime.tv_nsec;
  return identity;
}

bool IdentitiesStable() noexcept {
  struct statfs fs;
  if (statfs(".", &fs) != 0) return false;
  for (const long type : kUnstableFileSystems)
    if (static_cast<long>(fs.f_type) == type) return false;
  return true;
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

FolderMarks MarksOfFolder() { return MarksOf(EnteredFolder()); }

FolderMarks MarksOfFolderAt(const std::string& path) {
  const int folder = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (folder < 0) return {};
  const FolderMarks marks = MarksOf(folder);
  close(folder);
  return marks;
}
