// SPDX-License-Identifier: MIT
// What tells one entry of a directory from another, whatever its name: the
// identity recorded for each rename, by which an undo knows that it renames
// back the entry that was renamed and no other; and the marks that tell a
// folder from others that bore its numbers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "name_string.h"

// The kind of an entry, as far as an undo needs to tell.
enum class EntryKind : std::uint8_t { kUnknown, kFile, kDirectory, kSymlink, kOther };

struct EntryIdentity {
  bool known = false;  // false: the entry could not be looked up
  EntryKind kind = EntryKind::kUnknown;
  // The file system's own: POSIX the device and the inode; Windows the
  // volume serial and the 128-bit file ID (low and high halves).
  std::uint64_t device = 0;
  std::uint64_t serial = 0;
  std::uint64_t serial_high = 0;
  // When the entry was made, where the file system says (POSIX statx birth
  // time; Windows the creation time): an inode number reused for a new
  // entry then tells apart.
  bool has_birth = false;
  std::int64_t birth_seconds = 0;
  std::uint32_t birth_nanoseconds = 0;
  // What a file system without stable identities can be matched by.
  std::uint64_t size = 0;
  std::int64_t modified_seconds = 0;
  std::uint32_t modified_nanoseconds = 0;
};

// Two look-ups of an entry by its name, which differ on Windows on purpose:
// IdentifyEntry takes a name as the pass's search lists it and its rename
// stores it, bytes of the ANSI code page (CreateFileA); IdentifyNamed takes
// one as the record keeps it and an undo reads it (see ReadableNames), in
// UTF-8 (CreateFileW), which no code page can spoil. On POSIX both take the
// bytes: IdentifyEntry in the working directory, IdentifyNamed in the folder
// entered and held (EnterFolder).

// The identity of the entry `name` of the working directory, looked up
// without following a symbolic link and without opening the entry (a fifo
// would block); known is false if it cannot be looked up.
EntryIdentity IdentifyEntry(const NameString& name) noexcept;

// The identity of the entry that bears `name` (as ReadableNames gives it)
// in the folder entered; known is false where none does.
EntryIdentity IdentifyNamed(std::string_view name);

// The identity of the folder at the full path `path` (as ReadableNames
// gives it); known is false where there is none.
EntryIdentity IdentifyFolderAt(const std::string& path);

#ifdef _WIN32
// The identity of the entry open as `handle` (a Windows HANDLE).
EntryIdentity IdentifyHandle(void* handle) noexcept;
#else
// The identity of the entry at `path`, as IdentifyEntry looks it up.
EntryIdentity IdentifyPath(const char* path) noexcept;
// The identity of the entry `name` of the folder open as the descriptor
// `folder`, as IdentifyEntry looks it up.
EntryIdentity IdentifyAt(int folder, const char* name) noexcept;
#endif

// Whether the file system of the working directory keeps an entry's
// identity for its life: not on FAT and exFAT (where it follows the
// directory entry) nor, on Linux, through FUSE (which numbers inodes itself
// unless mounted with use_ino).
bool IdentitiesStable() noexcept;

// Whether `a` and `b` are one entry: by identity where `stable`, else by
// kind, size and modification time, which is all that can be told there.
// Without a birth time an identity is a number that a file system gives
// the next entry it makes once this one is gone (ext2, ext4 of 128-byte
// inodes): there the kind, size and modification time must match too.
bool SameEntry(const EntryIdentity& a, const EntryIdentity& b, bool stable) noexcept;

// What tells a folder from others that bore its identity's numbers, beside
// its birth time: its file system's own number, and where the file system
// keeps one, the generation of its inode.
struct FolderMarks {
  std::uint64_t file_system = 0;
  bool has_generation = false;
  std::uint32_t generation = 0;
};

// The marks of the folder entered (EnterFolder): the number of the file
// system that holds it, which tells two file systems that had one device
// number apart (POSIX f_fsid, from the superblock's UUID on ext2, ext3 and
// ext4; Windows the volume serial), and on POSIX the generation of its inode
// where the file system keeps one (ext2, ext3, ext4), which a folder made
// anew at a freed inode number does not share.
FolderMarks MarksOfFolder();
// The same of the folder at the full path `path`.
FolderMarks MarksOfFolderAt(const std::string& path);
