// SPDX-License-Identifier: MIT
// The no-replace rename of an entry of the working directory: the pass's
// (with its observer, and the status cell through which its failures
// travel), the undo's rename back, and on POSIX the fallbacks for file
// systems that lack RENAME_NOREPLACE or hard links, with their seams.
#pragma once

#include <array>
#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "entry_identity.h"
#include "name_string.h"

// 0 if no rename has failed since the last TakeIoStatus, else the platform's
// error number for the last failing rename.
extern thread_local constinit std::int32_t IoStatus;

// Returns IoStatus and clears it.
std::int32_t TakeIoStatus() noexcept;

// What each platform file gives the rename below, which is the same
// everywhere:

// The error of a rename onto a name that an entry bears.
extern const std::int32_t kNameTaken;

// Shortens `new_name` to the name the platform would store, if it stores
// another than it is given.
void StoreAs(NameString& new_name) noexcept;

// 0, or the error with which the platform refuses the rename from
// `old_name` to `new_name` (as stored) before trying it.
std::int32_t RefuseRename(const NameString& old_name, const NameString& new_name) noexcept;

// Renames the entry `old_name` of the working directory to `new_name`,
// never replacing an entry: 0, or the error.
std::int32_t MoveEntry(const NameString& old_name, const NameString& new_name) noexcept;

// Renames the entry `old_name` of the working directory to `new_name`, never
// replacing an existing entry. On failure IoStatus takes the error number and
// nothing changes; on success IoStatus is left as it was. A rename onto the
// same name fails, the way the platform's would, but without asking it.
void RenameEntry(const NameString& old_name, const NameString& new_name) noexcept;

// The error of a rename that its observer would not have asked for.
inline constexpr std::int32_t kNotObserved = -2;

// The observer of a pass that watches nothing: with it the rename and the
// pass are compiled without a single call or test for an observer.
struct NoObserver {};

// An observer of the renames the platform is asked for (those onto another
// name that it does not refuse by its rules), told of each, with the name
// the platform stores:
//   Renaming(old, new)            just before the platform is asked; false
//                                 to have the rename not asked for at all
//                                 (it then fails with kNotObserved)
//   Renamed(old, new, identity)   the platform reports it done; `identity`
//                                 is the entry's, looked up under `new`
//   NotRenamed(old, new, error)   the platform refused it
template <class Observer>
concept RenameObserver = requires(Observer& observer, const NameString& name,
                                  const EntryIdentity& identity, std::int32_t error) {
  { observer.Renaming(name, name) } -> std::same_as<bool>;
  observer.Renamed(name, name, identity);
  observer.NotRenamed(name, name, error);
};

// RenameEntry, with `observer` told of the rename.
template <class Observer>
requires std::is_same_v<Observer, NoObserver> || RenameObserver<Observer>
inline void RenameEntry(const NameString& old_name, const NameString& new_name,
                        Observer& observer) noexcept {
  constexpr bool kObserved = !std::is_same_v<Observer, NoObserver>;
  NameString stored = new_name;
  StoreAs(stored);
  // A name is never free for the entry that bears it, so a rename onto the
  // same name can only fail: the platform would say the name is taken (or
  // that the entry has gone), and so does this, without the system call
  // and before any other check. On a tidy directory that call was most of
  // the pass's time.
  std::int32_t error =
      ViewName(old_name) == ViewName(stored) ? kNameTaken : RefuseRename(old_name, stored);
  if (error == 0) {
    if constexpr (kObserved)
      if (!observer.Renaming(old_name, stored)) error = kNotObserved;
    if (error == 0) error = MoveEntry(old_name, stored);
    if constexpr (kObserved) {
      if (error == 0)
        observer.Renamed(old_name, stored, IdentifyEntry(stored));
      else if (error != kNotObserved)
        observer.NotRenamed(old_name, stored, error);
    }
  }
  if (error != 0) IoStatus = error;
}

// Renames the entry `from` of the folder entered (EnterFolder) back to `to`
// (names as ReadableNames gives them), never replacing an entry, and on
// Windows only if it is the entry `expected`: 0, or the error number.
std::int32_t RenameBack(std::string_view from, std::string_view to, const EntryIdentity& expected,
                        bool stable);

#ifdef _WIN32

// What RenameBackByHandle says when another entry bears the name:
// ERROR_NOT_SAME_OBJECT, which the MinGW headers lack.
inline constexpr std::int32_t kNotTheEntry = 1656;

// The undo's rename on Windows: through a handle of the entry, opened by
// its wide name with DELETE access and checked by its file ID, so that it
// renames back the entry recorded and no other, and never replaces one.
// Renames the entry `from` of the working directory to `to` (bare names,
// UTF-16) if it is the entry `expected` (by SameEntry with `stable`):
// 0, ERROR_FILE_NOT_FOUND where no entry bears `from`, kNotTheEntry
// where another does, ERROR_ALREADY_EXISTS where `to` is taken, or the
// error of the rename. Never through MoveFileA, whose best-fit names can be
// another entry's.
std::int32_t RenameBackByHandle(const std::wstring& from, const std::wstring& to,
                                const EntryIdentity& expected, bool stable);

#else

// A rename that never replaces an existing entry, on POSIX systems whose
// file systems may lack RENAME_NOREPLACE or hard links.

// What a failed call may say for "this system or file system has not got
// the feature", as against refusing the rename at hand. ENOSYS, a call the
// kernel (or a FUSE file system) lacks, says so for each; the rest differ
// with the call: renameat2's EINVAL is a flag unknown to the file system,
// where linkat's is a refusal, and linkat's EPERM is a directory or a file
// system without hard links, where renameat2's is a refusal.
enum class Feature {
  kNoReplaceFlag,  // renameat2 with RENAME_NOREPLACE: also EINVAL, ENOTTY
  kHardLink,       // linkat: also EPERM, EOPNOTSUPP
  kAllocation,     // fallocate: also EOPNOTSUPP
};
bool NotSupportedHere(int error, Feature feature) noexcept;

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

#endif
