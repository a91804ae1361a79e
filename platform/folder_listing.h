// SPDX-License-Identifier: MIT
// The working directory's listing, as the pass's search sees it, and how
// the folder compares and takes names: what the preview and nametidy-here
// ask of the platform about the names of a folder. (Above the preview's
// logic, whose NameTable and RenameRule it fills.)
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "preview.h"

// Adds the name of every entry of the working directory to `names`, "."
// and ".." among them, in the order the pass's search yields them, as the
// pass sees them (on Windows, a name with no exact form in the code page
// marked so), and, given `serials`, to it the file serial listed with each
// (0 where the platform lists none): 0, or the error number that ended the
// listing early.
std::int32_t ListDirectory(NameTable& names, std::vector<std::uint64_t>* serials = nullptr);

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

// Whether the working directory compares names without regard to case. It
// looks one listed name up with the case of its letters changed: a
// directory that folds case finds the entry itself there. Always, on
// Windows.
bool DirectoryFoldsCase(const NameTable& names);

// The key under which a directory that folds case takes names to be one,
// and whether it takes two names of one key to be one. Of a name as the
// pass lists it.
std::string FoldCase(std::string_view name);
bool SameName(std::string_view a, std::string_view b);

// Whether the folder entered takes names that differ in case only to be
// one; and the key under which it does, of a name as ReadableNames gives it
// (on Windows UTF-8, where FoldCase takes the ANSI code page's bytes).
bool FolderFoldsCase();
std::string FoldRecordedName(std::string_view name);
