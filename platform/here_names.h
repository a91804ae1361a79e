// SPDX-License-Identifier: MIT
// What nametidy-here asks of the platform about names beyond the folder's
// listing: its arguments, the names and paths as its record keeps them and
// as it shows and looks them up, its state folder, and the log of 1.2.
// (Above the record's format; on Windows, here.h mends a folder argument.)
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "name_string.h"
#include "record.h"
#include "run_record.h"

// The program's arguments, each in UTF-8 on Windows (read whole with
// GetCommandLineW, whatever the code page, and a drive root's "E:\" mended);
// as given elsewhere.
std::vector<std::string> ProgramArguments(int argc, char** argv);

// The name that the entry which bears `name` (as ReadableNames gives it) in
// the working directory bears itself: on Windows, which takes names that
// differ in case only for one, perhaps in other capitals; `name` where none
// bears it, and elsewhere.
std::string NameBorne(std::string_view name);

// `listed`, a name as the pass's search lists it, as people read it: on
// Windows its bytes of the ANSI code page in UTF-8; as it is elsewhere.
std::string ShownName(std::string_view listed);

// Whether the pass's names need ShownName to be read: Windows.
extern const bool kListedNamesNeedShowing;

// The name `name` (UTF-8 on Windows, as a path gives it) as the pass's
// search lists it: bytes of the ANSI code page on Windows, empty where it
// has no exact form there; as it is elsewhere.
std::string ListedName(std::string_view name);

// The log that nametidy-here 1.2 kept of its renames (renames.log in the
// state folder, Windows only: one line a rename, the time, the folder, the
// old name and the new, tab-separated), where a line of it names the folder
// at `path`: the log's path; else empty.
std::string LegacyLogNaming(const std::string& path);

// The user's home folder: HOME on POSIX, USERPROFILE on Windows, where it
// is an absolute path; else empty.
std::string UserHomeFolder();

// The user's state folder for nametidy (see StateFolder), or empty; and
// why it is empty, in words.
std::string UserStateFolder();
extern const char* const kNoStateFolder;

// The bytes a unit of a name has in this platform's records: 1 on POSIX,
// where names are bytes; 2 on Windows, where they are UTF-16LE, the form in
// which the undo renames them back.
extern const std::uint16_t kRecordUnit;

// Room for one name in a record: 255 units of two bytes.
using RecordNameRoom = std::span<char, 2 * kNameCapacity>;

// The name `listed` (as the pass's search yields it) as the record keeps
// it, in `room`; allocates nothing. Empty if it has no form there.
std::string_view RecordedName(std::string_view listed, RecordNameRoom room) noexcept;

// The path `path` (as WorkingDirectoryPath gives it) as the record keeps it.
std::string RecordedPath(const std::string& path);

// Turns the names and path of `pass`, as its record keeps them, into the
// text that nametidy-here shows and looks entries up by: false if the
// record's names are not of this platform.
bool ReadableNames(PassRecord& pass);

// Turns the paths of `run`, as its record keeps them, into text, as
// ReadableNames does a pass's: false if they are not of this platform.
bool ReadablePaths(RunRecord& run);
