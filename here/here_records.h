// SPDX-License-Identifier: MIT
// The folder's records as nametidy-here reads them: opened and locked (the
// one place that opens a folder's records, and takes over the records kept
// under another number of the folder's device; --history --all opens the
// state folder alone), read whole or refused, and what is told of the
// records that are not this folder's.
#pragma once

#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

#include "open_folder.h"
#include "record.h"
#include "record_store.h"
#include "state_files.h"
#include "takeover.h"

// The keys that the state folder keeps records under, by the serial each
// names: listed once for a run of many folders, where each folder's
// records would otherwise list the whole state folder (KeysElsewhere).
class KeyIndex {
 public:
  explicit KeyIndex(const FolderRecords& records);
  // FolderRecords::KeysElsewhere, as the state folder was when listed.
  std::vector<std::string> KeysElsewhere(const EntryIdentity& identity) const;

 private:
  std::unordered_map<std::string, std::vector<std::string>> by_serial_;
};

// The folder's records, locked for this run (or only open, to read, without
// `lock`). Locked, those kept under another number of its device are taken
// over (found in `keys` where given). Fail()s where they cannot be opened,
// or another run holds them.
void OpenRecords(FolderRecords& records, const Folder& folder, bool lock = true,
                 const KeyIndex* keys = nullptr);

// Whether `reading` holds a whole record whose names this system reads.
bool Usable(RecordReading& reading);

// Reads the record at `path`, refusing (Fail) one it cannot read whole; a
// record is never changed for being refused.
PassRecord ReadPass(const std::string& path);

// KinshipOf the record at `path` to `folder` (kNone where it cannot be
// read), and where it is of kin, the path it was made at in `made_at`.
Kinship KinshipAt(const std::string& path, const Folder& folder, std::string* made_at = nullptr);

// The keys elsewhere of this folder's serial that hold records of kin to
// it: made in this folder at its path (`at_its_path`), or else in a folder
// of its serial and birth time that is not at its path now.
std::vector<std::string> KeysOfKin(const FolderRecords& records, const Folder& folder,
                                   bool at_its_path, const KeyIndex* keys = nullptr);

// Whether `folder` is a copy of the folder that `pass` was made in, which
// is still at its path (CopyOfItsFolder, with what stands there looked up).
bool CopyOfItsFolder(const PassRecord& pass, const Folder& folder);

// A record taken over from another number of the folder's device names that
// number for the folder and its entries: they are on the folder's now.
void OnTheFoldersDevice(PassRecord& pass, const Folder& folder);

// The records kept under a folder's key that another folder, which bore its
// numbers before, made: never undone or listed as this folder's, and told.
class Others {
 public:
  void Add(const std::string& made_at);
  void Tell(const FolderRecords& records) const;

 private:
  std::vector<std::string> paths_;
  std::size_t count_ = 0;
};

// Tells of the passes kept for this folder that were made in the folders
// `copied` at their paths, of which this one is a copy.
void TellOfCopies(const std::vector<std::string>& copied);

// Tells of records made in a folder of this one's identity elsewhere that
// are not taken for this folder's, and how to have them undone.
void TellOfKin(const FolderRecords& records, const Folder& folder);

// Tells of the last record that another folder's records hold of a pass made
// at this folder's path: a folder moved to another file system and back,
// say, has another identity, and its records are kept under the old one.
void TellOfRecordsMadeAtPath(const FolderRecords& records, const Folder& folder);

// Tells of nametidy-here 1.2's log, where it names this folder.
void TellOfLegacyLog(const Folder& folder);
