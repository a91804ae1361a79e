// SPDX-License-Identifier: MIT
// The platform layer on POSIX systems: a directory stream of "." and the
// no-replace rename.
#include <dirent.h>
#include <fcntl.h>

#include <cerrno>

#include "platform.h"
#include "rename_noreplace.h"

// readdir reports the end of the directory without an error number; ENOENT
// stands for it.
const std::int32_t kNoMoreEntries = ENOENT;

namespace {

DIR* Stream(const DirectorySearch& search) { return static_cast<DIR*>(search.handle); }

// Reads the next entry into search.name and sets SearchStatus.
void ReadEntry(DirectorySearch& search) {
  errno = 0;
  const dirent* entry = readdir(Stream(search));
  if (entry == nullptr) {
    SearchStatus = errno != 0 ? errno : kNoMoreEntries;
    return;
  }
  AssignName(search.name, entry->d_name);
  SearchStatus = 0;
}

}  // namespace

void OpenSearch(DirectorySearch& search) noexcept {
  search.handle = opendir(".");
  if (search.handle == nullptr) {
    SearchStatus = errno;
    return;
  }
  ReadEntry(search);
  if (SearchStatus != 0) {
    closedir(Stream(search));
    search.handle = nullptr;
  }
}

void FindNextEntry(DirectorySearch& search) noexcept { ReadEntry(search); }

void CloseSearch(DirectorySearch& search) noexcept {
  SearchStatus = 0;
  if (search.handle == nullptr) return;
  if (closedir(Stream(search)) != 0) SearchStatus = errno;
  search.handle = nullptr;
}

void RenameEntry(const NameString& old_name, const NameString& new_name) noexcept {
  // A name is never free for the entry that bears it, so a rename onto the
  // same name can only fail: renameat2 would say EEXIST (or ENOENT for an
  // entry that has gone), and so does this, without the system call. On a
  // tidy directory that call was most of the pass's time.
  if (ViewName(old_name) == ViewName(new_name)) {
    IoStatus = EEXIST;
    return;
  }
  const auto from = TerminatedName(old_name);
  const auto to = TerminatedName(new_name);
  if (const int error = RenameNoReplace(AT_FDCWD, from.data(), to.data())) IoStatus = error;
}
