// SPDX-License-Identifier: MIT
#include "here_records.h"

#include <algorithm>
#include <string_view>

#include "cli.h"
#include "folder_listing.h"
#include "here.h"
#include "here_names.h"
#include "quoting.h"

namespace {

// What stands at the path `pass` was made at, looked up only where the
// record can be of kin to the folder of identity `now`.
EntryIdentity AtItsPath(const PassRecord& pass, const EntryIdentity& now) {
  return SameSerialAndBirth(pass.folder, now) ? IdentifyFolderAt(pass.path) : EntryIdentity{};
}

// Takes over the records kept under another number of the folder's device,
// where the folder has none yet, so that the undo and the next pass go on
// from them.
void TakeOverRenumbered(FolderRecords& records, const Folder& folder, const KeyIndex* keys) {
  if (!records.Passes().empty()) return;
  for (const std::string& key : KeysOfKin(records, folder, true, keys)) {
    std::size_t moved = 0;
    const Locking taken = records.TakeOver(
        key,
        [&](const std::string& path) { return KinshipAt(path, folder) == Kinship::kThisFolder; },
        moved);
    if (taken.result == LockResult::kBusy)
      Fail("the records of " + folder.shown + " in " + key +
           " are busy: another nametidy-here is working on them; try again when it is done");
    if (taken.result == LockResult::kFailed) Fail(taken.problem + "; nothing renamed");
    if (moved == 0) continue;
    Say("The records of " + folder.shown + " were kept under the number its device had then (" +
        key + "); they are taken over.\n");
    return;
  }
}

}  // namespace

namespace {

// The part of a key after its device: the serial it names.
std::string SerialOfKey(std::string_view key) {
  const std::size_t dash = key.find('-');
  return std::string(dash == std::string_view::npos ? key : key.substr(dash));
}

}  // namespace

KeyIndex::KeyIndex(const FolderRecords& records) {
  for (std::string& key : records.Keys()) by_serial_[SerialOfKey(key)].push_back(std::move(key));
}

std::vector<std::string> KeyIndex::KeysElsewhere(const EntryIdentity& identity) const {
  std::vector<std::string> keys;
  const auto found = by_serial_.find(SerialOfKey(FolderKey(identity, true, {})));
  if (found == by_serial_.end()) return keys;
  for (const std::string& key : found->second)
    if (KeyOfSerialElsewhere(key, identity)) keys.push_back(key);
  return keys;
}

void OpenRecords(FolderRecords& records, const Folder& folder, bool lock, const KeyIndex* keys) {
  const std::string state = UserStateFolder();
  if (state.empty())
    Fail(std::string("no state folder for the record: ") + kNoStateFolder + "; nothing renamed");
  const Locking taken =
      records.Open(state, FolderKey(folder.identity, folder.stable, folder.path), false, lock);
  if (taken.result == LockResult::kBusy)
    Fail(folder.shown +
         " is busy: another nametidy-here is working on it; try again when it is done");
  if (taken.result == LockResult::kFailed) Fail(taken.problem + "; nothing renamed");
  if (lock) TakeOverRenumbered(records, folder, keys);
}

bool Usable(RecordReading& reading) {
  return reading.problem == RecordProblem::kNone && !reading.pass.cut_before_start &&
         ReadableNames(reading.pass);
}

PassRecord ReadPass(const std::string& path) {
  std::string bytes;
  if (const std::string problem = ReadRecordFile(path, bytes); !problem.empty()) Fail(problem);
  RecordReading reading = ReadRecord(bytes);
  switch (reading.problem) {
    case RecordProblem::kNone: break;
    case RecordProblem::kNewer:
      Fail(path + " is a record of version " + std::to_string(reading.version) +
           ", newer than this nametidy-here reads (" + std::to_string(kRecordVersion) +
           "); it is left as it is");
    case RecordProblem::kNotARecord:
      Fail(path + " is not a record of nametidy; it is left as it is");
    case RecordProblem::kCorrupt:
      Fail(path + " is corrupt at byte " + std::to_string(reading.at) + "; it is left as it is");
  }
  // One cut before it began holds no names, nor the unit of them.
  if (!reading.pass.cut_before_start && !ReadableNames(reading.pass))
    Fail(path + " is a record of nametidy-here on another system; it is left as it is");
  return std::move(reading.pass);
}

Kinship KinshipAt(const std::string& path, const Folder& folder, std::string* made_at) {
  std::string bytes;
  if (!ReadRecordFile(path, bytes).empty()) return Kinship::kNone;
  RecordReading reading = ReadRecord(bytes);
  if (!Usable(reading)) return Kinship::kNone;
  const PassRecord& pass = reading.pass;
  const Kinship kinship = KinshipOf(pass, folder.identity, AtItsPath(pass, folder.identity));
  if (kinship != Kinship::kNone && made_at != nullptr) *made_at = pass.path;
  return kinship;
}

std::vector<std::string> KeysOfKin(const FolderRecords& records, const Folder& folder,
                                   bool at_its_path, const KeyIndex* index) {
  std::vector<std::string> keys;
  if (!folder.stable || !folder.identity.has_birth) return keys;
  for (const std::string& key :
       index ? index->KeysElsewhere(folder.identity) : records.KeysElsewhere(folder.identity))
    for (const std::string& path : records.Passes(key)) {
      const Kinship kinship = KinshipAt(path, folder);
      if (kinship != Kinship::kNone && (kinship == Kinship::kThisFolder) == at_its_path) {
        keys.push_back(key);
        break;
      }
    }
  return keys;
}

bool CopyOfItsFolder(const PassRecord& pass, const Folder& folder) {
  return pass.stable && pass.path != folder.path &&
         CopyOfItsFolder(pass, folder.path,
                         KinshipOf(pass, folder.identity, AtItsPath(pass, folder.identity)));
}

void OnTheFoldersDevice(PassRecord& pass, const Folder& folder) {
  if (!pass.stable || pass.folder.serial != folder.identity.serial) return;
  pass.folder.device = folder.identity.device;
  for (RecordedRename& rename : pass.renames) rename.identity.device = folder.identity.device;
}

void Others::Add(const std::string& made_at) {
  if (std::find(paths_.begin(), paths_.end(), made_at) == paths_.end()) paths_.push_back(made_at);
  ++count_;
}

void Others::Tell(const FolderRecords& records) const {
  if (count_ == 0) return;
  std::string where;
  for (const std::string& path : paths_) where += (where.empty() ? "" : ", ") + ShellQuote(path);
  Say(std::to_string(count_) + (count_ == 1 ? " pass" : " passes") + " kept in " +
      records.folder() +
      " for this folder's numbers (device and inode) belong to another folder, made in " + where +
      ", which bore them before; they are not undone or listed here.\n");
}

void TellOfCopies(const std::vector<std::string>& copied) {
  for (const std::string& original : copied)
    Say("Passes recorded here were made in " + ShellQuote(original) +
        ", which is still there: this folder is a copy of it (a snapshot, say), and they are " +
        "undone from there.\n");
}

void TellOfKin(const FolderRecords& records, const Folder& folder) {
  for (const std::string& key : KeysOfKin(records, folder, false)) {
    std::string made_at;
    for (const std::string& path : records.Passes(key)) {
      const Kinship kinship = KinshipAt(path, folder, &made_at);
      if (kinship != Kinship::kNone && kinship != Kinship::kThisFolder) break;
    }
    Say("Passes recorded in " + ShellQuote(made_at) +
        ", a folder with this one's inode and birth time on a device numbered otherwise, are "
        "kept in " +
        records.FolderOf(key) +
        ". They are not taken for this folder's, which is not at that path: it may be a copy "
        "of that folder (a snapshot, say). If it is that folder, moved, they are undone from "
        "that path.\n");
  }
}

void TellOfRecordsMadeAtPath(const FolderRecords& records, const Folder& folder) {
  // Whether the folder folds case takes a listing: asked once a record is
  // there to compare, not before.
  int folds_case = -1;
  const auto same_path = [&](std::string_view path) {
    if (path == folder.path) return true;
    if (folds_case < 0) folds_case = FolderFoldsCase() ? 1 : 0;
    return folds_case == 1 && FoldRecordedName(path) == FoldRecordedName(folder.path);
  };
  std::string found;
  for (const std::string& other : records.Keys()) {
    if (records.FolderOf(other) == records.folder()) continue;
    for (const std::string& path : records.Passes(other)) {
      std::string bytes;
      if (!ReadRecordFile(path, bytes).empty()) continue;
      RecordReading reading = ReadRecord(bytes);
      if (Usable(reading) && same_path(reading.pass.path)) found = path;
    }
  }
  if (found.empty()) return;
  Say("A pass was recorded at this path for a folder of another identity (this one moved away "
      "and back, across file systems, say): " +
      found + ". It is kept there, and not undone from here.\n");
}

void TellOfLegacyLog(const Folder& folder) {
  const std::string log = LegacyLogNaming(folder.path);
  if (log.empty()) return;
  Say("This folder was tidied by nametidy-here 1.2, whose log " + log +
      " lists each rename by its names alone, not by the entry renamed: it cannot be undone "
      "safely from there, and the log is left as it is.\n");
}
