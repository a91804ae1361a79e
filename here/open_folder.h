// SPDX-License-Identifier: MIT
// The folder nametidy-here works on, made the working directory, with what
// is known of it.
#pragma once

#include <cstdint>
#include <string>

#include "entry_identity.h"
#include "record.h"

struct Folder {
  std::string shown;  // as messages name it
  std::string path;   // absolute, as recorded
  EntryIdentity identity;
  FolderMarks marks;
  bool stable = true;
};

// Enters `folder` (the working directory where null) and tells what it is;
// Fail()s where it cannot, the message ended by `nothing`: what was not done.
Folder OpenFolder(const std::string* folder, const char* nothing = "nothing renamed");

// Stops the program where the folder's path, or the working folder, no
// longer names the folder entered: it was moved, or another was put in its
// place, while the question waited. Windows would not let it go; Linux
// does, and Wine then takes names from the path. `nothing` ends the
// message: what was not done.
void RequireFolderStill(const Folder& folder, const char* nothing);

// RequireFolderStill for the top folder of a tree, `top`, once other
// folders were entered since: it is entered again first.
void RequireTopStill(const Folder& top, const char* nothing);

// The time now, as a record holds it.
std::int64_t Now();
