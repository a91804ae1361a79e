// SPDX-License-Identifier: MIT
// The floors a pass is measured against, each a whole program started the
// way nametidy is, run in the directory:
//
//   baseline list    reads the directory, nothing else
//   baseline skip    a minimal pass: reads, cleans each name, and renames
//                    (renameat2 with RENAME_NOREPLACE) only the names that
//                    the cleaning changes
//   baseline every   the same, but renames every entry, changed or not
//
// No platform layer, no fallbacks, no status cells: what is left is the
// work a pass cannot avoid.
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>  // renameat2

#include <cstring>
#include <string_view>

#include "cleaning.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const std::string_view mode = argv[1];
  const bool list_only = mode == "list";
  const bool every = mode == "every";
  if (!list_only && !every && mode != "skip") return 2;
  DIR* dir = opendir(".");
  if (dir == nullptr) return 2;
  NameString name;
  while (const dirent* entry = readdir(dir)) {
    if (list_only) continue;
    const std::size_t length = std::strlen(entry->d_name);
    AssignName(name, {entry->d_name, length});
    CleanName(name);
    if (!every && ViewName(name) == std::string_view(entry->d_name, length)) continue;
    char to[kNameCapacity + 1];
    ViewName(name).copy(to, name.length);
    to[name.length] = '\0';
    renameat2(AT_FDCWD, entry->d_name, AT_FDCWD, to, RENAME_NOREPLACE);
  }
  closedir(dir);
  return 0;
}
