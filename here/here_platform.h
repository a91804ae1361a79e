// SPDX-License-Identifier: MIT
// What nametidy-here asks of the platform beyond the pass and the preview.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "entry_identity.h"
#include "name_string.h"
#include "preview.h"
#include "record.h"

// The program's arguments, each in UTF-8 on Windows (read whole with
// GetCommandLineW, whatever the code page, and a drive root's "E:\" mended);
// as given elsewhere.
std::vector<std::string> ProgramArguments(int argc, char** argv);

// Makes the folder `folder` (as ProgramArguments gives it) the working
// directory, and holds it: every later look-up and rename back of an entry
// by name (IdentifyNamed, RenameBack) is made in the folder entered, on
// POSIX through a descriptor of it opened once, whatever its path names
// since. (Windows keeps a process's working folder from being moved or
// deleted.) 0, or the error number.
std::int32_t EnterFolder(const std::string& folder);

// What tells the folder entered from others that bore its numbers: the
// number of the file system that holds it, which tells two file systems
// that had one device number apart (POSIX f_fsid, from the superblock's UUID
// on ext2, ext3 and ext4; Windows the volume serial), and on POSIX the
// generation of its inode where the file system keeps one (ext2, ext3,
// ext4), which a folder made anew at a freed inode number does not share.
FolderMarks MarksOfFolder();
// The same of the folder at the full path `path`.
FolderMarks MarksOfFolderAt(const std::string& path);

// Why EnterFolder failed with `error`, in words.
std::string WhyNotEntered(std::int32_t error);

// Adds each entry of the working directory to `names`, as the pass's
// search yields it (on Windows, a name with no exact form in the code page
// marked so, as nametidy-preview lists it), and to `serials` the file
// serial listed with it (0 where the platform lists none): 0, or the error
// that ended the listing.
std::int32_t ListEntries(NameTable& names, std::vector<std::uint64_t>& serials);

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

// The real path of the folder `path`, every link on it followed; empty
// where it cannot be told (and on Windows, where `path` stands).
std::string RealPath(const std::string& path);

// The path of the working directory, as it is shown and recorded; empty,
// with errno set, where it cannot be found.
std::string WorkingDirectoryPath();

// The log that nametidy-here 1.2 kept of its renames (renames.log in the
// state folder, Windows only: one line a rename, the time, the folder, the
// old name and the new, tab-separated), where a line of it names the folder
// at `path`: the log's path; else empty.
std::string LegacyLogNaming(const std::string& path);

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

// The identity of the entry that bears `name` (as ReadableNames gives it)
// in the working directory; known is false where none does.
EntryIdentity IdentifyNamed(std::string_view name);

// The identity of the folder at the full path `path` (as ReadableNames
// gives it); known is false where there is none.
EntryIdentity IdentifyFolderAt(const std::string& path);

// Whether the folder entered takes names that differ in case only to be
// one; and the key under which it does, of a name as ReadableNames gives it.
bool FolderFoldsCase();
std::string FoldRecordedName(std::string_view name);

// Renames the entry `from` of the working directory back to `to` (names as
// ReadableNames gives them), never replacing an entry, and on Windows only
// if it is the entry `expected`: 0, or the error number.
std::int32_t RenameBack(std::string_view from, std::string_view to, const EntryIdentity& expected,
                        bool stable);

// Whether the program waits for Enter before it ends unless --yes is given
// (Windows, where an Explorer verb starts it in a window that would close),
// besides where it owns its console alone.
extern const bool kWaitsForEnter;

// Whether standard input is a terminal, which echoes the answer typed.
bool InputIsTerminal();
