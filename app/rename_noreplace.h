// SPDX-License-Identifier: MIT
// A rename that never replaces an existing entry, on POSIX systems whose file
// systems may lack RENAME_NOREPLACE or hard links.
#pragma once

// The system calls the rename is built from, as seams: a test swaps one for a
// stand-in to act out a file system that lacks a feature, or to act in the
// middle of a step. Each returns 0, or -1 with errno set, like the call it
// stands for.
struct RenameCalls {
  int (*rename_noreplace)(int dir, const char* from, const char* to);
  int (*link)(int dir, const char* from, const char* to);
  int (*unlink_old)(int dir, const char* name);
  int (*rename_onto_placeholder)(int dir, const char* from, const char* to);
};

// renameat2(RENAME_NOREPLACE), linkat, unlinkat and renameat, as the system
// has them.
extern const RenameCalls kSystemRenameCalls;

// Renames `from` to `to`, both names within the directory `dir` (a
// descriptor or AT_FDCWD), and never replaces an existing `to`. A symbolic
// link is renamed itself. Returns 0, or the errno of the step that failed.
int RenameNoReplace(int dir, const char* from, const char* to,
                    const RenameCalls& calls = kSystemRenameCalls) noexcept;
