// SPDX-License-Identifier: MIT
// What the preview asks of the platform beyond the pass's directory search.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "console_output.h"
#include "preview.h"

// Adds the name of every entry of the working directory to `names`, "."
// and ".." among them, in the order the pass's search yields them, as the
// pass sees them: 0, or the error number that ended the listing early.
std::int32_t ListDirectory(NameTable& names);

// What the platform makes of a rename before it looks for the new name (on
// Windows, its name rules and the trailing spaces and dots it drops), or
// null where every rename is tried as asked.
extern const RenameRule kPlatformRenameRule;

// The number of the code page in which the pass's byte-string calls name
// entries, where some names may have no exact form in it (Windows: the
// ANSI code page); else 0.
unsigned CodePageNumber();

// Whether a name that begins with a dot is hidden: on POSIX; on Windows,
// hidden is an attribute.
extern const bool kDotHides;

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

// Makes `dir` the working directory: 0, or the error number.
std::int32_t EnterDirectory(const char* dir);

// The text of a platform error number, as the search or EnterDirectory
// report it.
std::string DescribeError(std::int32_t error);

// Whether the working directory compares names without regard to case. It
// looks one listed name up with the case of its letters changed: a
// directory that folds case finds the entry itself there. Always, on
// Windows.
bool DirectoryFoldsCase(const NameTable& names);

// The key under which a directory that folds case takes names to be one,
// and whether it takes two names of one key to be one.
std::string FoldCase(std::string_view name);
bool SameName(std::string_view a, std::string_view b);

// Whether entries of the working directory can be renamed at all: false on
// a read-only mount, or where the user may not write the directory.
bool DirectoryWritable();

// Whether this process is the only one attached to its console (Windows:
// GetConsoleProcessList), as when Explorer started it; false elsewhere.
bool OwnsConsoleAlone();

// Asks for Enter on the console and waits for it (or for the end of input).
void WaitForEnter();

// Standard output for the run, in binary mode (the same bytes on every
// platform): whether it is a terminal that shows colour, and on a Windows
// console, escape sequences for as long as this lives.
class ListingOutput {
 public:
  ListingOutput();
  ~ListingOutput();
  ListingOutput(const ListingOutput&) = delete;
  ListingOutput& operator=(const ListingOutput&) = delete;
  bool can_colour() const { return can_colour_; }
  bool is_console() const { return restore_mode_; }  // Windows: a console

 private:
  bool can_colour_ = false;
  bool restore_mode_ = false;  // Windows: whether to give the console its mode back
#ifdef _WIN32
  unsigned long saved_mode_ = 0;  // the console's mode, as it was
#endif
};
