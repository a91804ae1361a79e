// SPDX-License-Identifier: MIT
// The floors a pass is measured against, each a whole program started the
// way nametidy is, run in the directory:
//
//   baseline list    reads the directory, nothing else
//   baseline skip    a minimal pass: reads, cleans each name, and renames
//                    (renameat2 with RENAME_NOREPLACE) only the names that
//                    the cleaning changes
//   baseline every   the same, but renames every entry, changed or not
//   baseline record FILE
//                    the skip pass, recording each rename as nametidy-here
//                    must: one write to FILE a rename, of its names and the
//                    outcome of the one before, and a statx of the entry
//                    under its new name; FILE flushed to disk at the end
//
// No platform layer, no fallbacks, no status cells: what is left is the
// work a pass cannot avoid.
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>  // renameat2
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>

#include "cleaning.h"

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const std::string_view mode = argv[1];
  const bool list_only = mode == "list";
  const bool every = mode == "every";
  const bool record = mode == "record";
  if (argc != (record ? 3 : 2) || (!list_only && !every && !record && mode != "skip")) return 2;
  const int file = record ? open(argv[2], O_WRONLY | O_CREAT | O_TRUNC | O_APPEND, 0600) : -1;
  if (record && file < 0) return 2;
  DIR* dir = opendir(".");
  if (dir == nullptr) return 2;
  NameString name;
  // The outcome of the last rename (the size of a recorded identity) and
  // the next intent, back to back.
  char entry_bytes[64 + 2 * kNameCapacity] = {};
  std::size_t outcome = 0;
  while (const dirent* entry = readdir(dir)) {
    if (list_only) continue;
    const std::size_t length = std::strlen(entry->d_name);
    AssignName(name, {entry->d_name, length});
    CleanName(name);
    if (!every && ViewName(name) == std::string_view(entry->d_name, length)) continue;
    char to[kNameCapacity + 1];
    ViewName(name).copy(to, name.length);
    to[name.length] = '\0';
    if (record) {
      std::memcpy(entry_bytes + outcome, entry->d_name, length);
      std::memcpy(entry_bytes + outcome + length, to, name.length);
      if (write(file, entry_bytes, outcome + length + name.length) < 0) return 2;
    }
    const bool renamed = renameat2(AT_FDCWD, entry->d_name, AT_FDCWD, to, RENAME_NOREPLACE) == 0;
    if (record && renamed) {
      struct statx found;
      statx(AT_FDCWD, to, AT_SYMLINK_NOFOLLOW | AT_STATX_DONT_SYNC,
            STATX_TYPE | STATX_INO | STATX_SIZE | STATX_MTIME | STATX_BTIME, &found);
      std::memcpy(entry_bytes, &found.stx_ino, sizeof found.stx_ino);
      outcome = 48;
    } else if (record) {
      std::memcpy(entry_bytes, &errno, sizeof errno);  // a failure's outcome: its error
      outcome = 12;
    }
  }
  closedir(dir);
  if (record && (write(file, entry_bytes, outcome) < 0 || fsync(file) != 0)) return 2;
  return 0;
}
