// SPDX-License-Identifier: MIT
// A rename that never replaces an existing entry, on POSIX systems whose file
// systems may lack RENAME_NOREPLACE or hard links.
#pragma once

#include <array>

// The system calls the rename is built from, as seams: a test swaps one for a
// stand-in to act out a file system that lacks a feature, or to act in the
// middle of a step. Each returns 0, or -1 with errno set, like the call it
// stands for; create_file returns the new descriptor instead of 0.
struct RenameCalls {
  int (*rename_noreplace)(int dir, const char* from, const char* to);
  int (*link)(int dir, const char* from, const char* to);
  // The plain rename that moves the old name onto a private name (see
  // AsideName), and in the other direction nothing: what is moved aside is
  // given back by `link`.
  int (*move_aside)(int dir, const char* from, const char* to);
  int (*rename_onto_placeholder)(int dir, const char* from, const char* to);
  // An exclusive create of an empty file (O_CREAT | O_EXCL), and mkdirat.
  int (*create_file)(int dir, const char* name);
  int (*make_directory)(int dir, const char* name);
};

// renameat2(RENAME_NOREPLACE), linkat, renameat, renameat, openat and
// mkdirat, as the system has them.
extern const RenameCalls kSystemRenameCalls;

// Renames `from` to `to`, both names within the directory `dir` (a
// descriptor or AT_FDCWD), and never replaces an existing `to`. A symbolic
// link is renamed itself. Returns 0, or the errno of the step that failed.
int RenameNoReplace(int dir, const char* from, const char* to,
                    const RenameCalls& calls = kSystemRenameCalls) noexcept;

// The private name of try `attempt` (from 0) onto which the link path moves
// an old name before it deletes it: ".nametidy-aside-", the process id, a
// hyphen and `attempt`, NUL-terminated. Hidden, and left as it is by the
// cleaning: no underscore, and no dot but the first.
using AsideName = std::array<char, 48>;
AsideName MakeAsideName(unsigned attempt) noexcept;
