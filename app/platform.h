// SPDX-License-Identifier: MIT
// The thin layer over the platform that the renaming pass stands on: the
// directory search of the working directory, the no-replace rename, the two
// status cells through which failures travel, and the end of the process.
#pragma once

#include <array>
#include <concepts>
#include <cstdint>
#include <type_traits>

#include "entry_identity.h"
#include "name_string.h"
#include "platform_rename.h"

// 0 if the last search operation succeeded, else the platform's error number
// for it. Every search operation overwrites it. (constinit: no other file
// need ask whether it has a thread's initialisation to run first; GCC's
// null check under -fsanitize=undefined misreads that question's answer.)
extern thread_local constinit std::int32_t SearchStatus;

// 0 if no rename has failed since the last TakeIoStatus, else the platform's
// error number for the last failing rename.
extern thread_local constinit std::int32_t IoStatus;

// The SearchStatus that marks the end of the directory; no failure of the
// search takes this value.
extern const std::int32_t kNoMoreEntries;

// An open search of the working directory, or none, and the name of the
// entry it yielded last (cut to kNameCapacity bytes).
struct DirectorySearch {
  void* handle = nullptr;  // the platform's handle; null when none is open
  NameString name;
};

// Opens a search over every entry of the working directory, whatever its
// kind or attributes, and yields the first. If no entry is yielded,
// SearchStatus holds the error and no search is open.
void OpenSearch(DirectorySearch& search) noexcept;

// Yields the next entry. At the end of the directory, or on any failure,
// SearchStatus holds the error number; the search stays open.
void FindNextEntry(DirectorySearch& search) noexcept;

// The file serial (POSIX d_ino) that the search listed with the entry it
// yielded last, where the platform lists one; else 0. For telling an
// entry replaced under its name, between two listings.
std::uint64_t SearchSerial(const DirectorySearch& search) noexcept;

// Closes the search if one is open (SearchStatus 0, or the error of the
// close); with none open, sets SearchStatus to 0. Afterwards none is open.
void CloseSearch(DirectorySearch& search) noexcept;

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

// Returns IoStatus and clears it.
std::int32_t TakeIoStatus() noexcept;

// Ends the process with `status`, after the runtime's own exit work.
[[noreturn]] void EndProcess(int status) noexcept;

// `name` with a terminating NUL, for the platform's calls.
inline std::array<char, kNameCapacity + 1> TerminatedName(const NameString& name) noexcept {
  std::array<char, kNameCapacity + 1> terminated;
  ViewName(name).copy(terminated.data(), name.length);
  terminated[name.length] = '\0';
  return terminated;
}
