// SPDX-License-Identifier: MIT
// Listing a folder and entering it: the directory search of the working
// directory that the renaming pass stands on, with the status cell through
// which its failures travel, and the folder that the programs enter, come
// back to, look into and name.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "name_string.h"

// 0 if the last search operation succeeded, else the platform's error number
// for it. Every search operation overwrites it. (constinit: no other file
// need ask whether it has a thread's initialisation to run first; GCC's
// null check under -fsanitize=undefined misreads that question's answer.)
extern thread_local constinit std::int32_t SearchStatus;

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

// `name` with a terminating NUL, for the platform's calls.
inline std::array<char, kNameCapacity + 1> TerminatedName(const NameString& name) noexcept {
  std::array<char, kNameCapacity + 1> terminated;
  ViewName(name).copy(terminated.data(), name.length);
  terminated[name.length] = '\0';
  return terminated;
}

// Two ways into a folder, which differ on Windows on purpose: EnterDirectory
// takes the path as nametidy-preview is given it, bytes of the ANSI code
// page, as the pass's byte-string calls read names (turned into UTF-16 for
// SetCurrentDirectoryW, which reaches a path as long as EnterFolder's);
// EnterFolder takes UTF-8 (SetCurrentDirectoryW), and so reaches a folder
// whose path the code page cannot spell, and holds the folder entered.

// Makes `dir` the working directory: 0, or the error number.
std::int32_t EnterDirectory(const char* dir);

// Makes the folder `folder` (as ProgramArguments gives it) the working
// directory, and holds it: every later look-up and rename back of an entry
// by name (IdentifyNamed, RenameBack) is made in the folder entered, on
// POSIX through a descriptor of it opened once, whatever its path names
// since. (Windows keeps a process's working folder from being moved or
// deleted.) 0, or the error number.
std::int32_t EnterFolder(const std::string& folder);

#ifndef _WIN32
// The descriptor of the folder EnterFolder entered and holds; -1 before.
int EnteredFolder() noexcept;
#endif

// The working directory when this was made, to come back to.
class WorkingDirectory {
 public:
  WorkingDirectory();
  ~WorkingDirectory();
  WorkingDirectory(const WorkingDirectory&) = delete;
  WorkingDirectory& operator=(const WorkingDirectory&) = delete;
  // Makes it the working directory again: false if that fails.
  bool Return() const;

 private:
  int fd_ = -1;        // POSIX: a descriptor of it
  std::wstring path_;  // Windows: its path
};

// Whether --recursive goes into the entry `name` of the working directory:
// a folder itself, never a link to one (nor a junction), and not hidden.
// On POSIX a name that begins with a dot is hidden, as the tree recipe's
// `find ! -path '*/.*'` takes it; on Windows, a folder with the hidden or
// system attribute, as cmd's `for /d` takes it.
bool EntersFolder(std::string_view name);

// Whether entries of the working directory can be renamed at all: false on
// a read-only mount, or where the user may not write the directory.
bool DirectoryWritable();

// The real path of the folder `path`, every link on it followed; empty
// where it cannot be told (and on Windows, where `path` stands).
std::string RealPath(const std::string& path);

// The path of the working directory, as it is shown and recorded; empty,
// with errno set, where it cannot be found.
std::string WorkingDirectoryPath();
