// SPDX-License-Identifier: MIT
#include "history.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "ask.h"
#include "cli.h"
#include "here.h"
#include "here_names.h"
#include "here_records.h"
#include "open_folder.h"
#include "quoting.h"
#include "record.h"
#include "record_store.h"
#include "state_files.h"

namespace {

// The paths of the folder's records, and where they are kept: its own, or
// where it has none, those kept under another number of its device, listed
// from where they are (the next pass or undo takes them over).
std::vector<std::string> PathsOfHistory(const FolderRecords& records, const Folder& folder,
                                        std::string& kept_in) {
  std::vector<std::string> paths = records.Passes();
  kept_in = records.folder();
  const bool own_records = !paths.empty();
  for (const std::string& key : KeysOfKin(records, folder, true)) {
    if (own_records) {
      Say("Passes of this folder recorded when its device had another number are kept apart in " +
          records.FolderOf(key) +
          ", since it has records of its own; they are not undone from here.\n");
      continue;
    }
    if (!paths.empty()) continue;  // the first key's, listed
    for (const std::string& path : records.Passes(key))
      if (KinshipAt(path, folder) == Kinship::kThisFolder) paths.push_back(path);
    kept_in = records.FolderOf(key);
    Say("These passes were recorded when the folder's device had another number; the next pass "
        "or undo here takes them over.\n");
  }
  return paths;
}

// Only this folder's passes of the records at `paths`, numbered among
// themselves; the others told apart into `copied` (the folders this one is
// a copy of) and `others`.
std::vector<PassRecord> PassesOfThisFolder(const std::vector<std::string>& paths,
                                           const Folder& folder, std::vector<std::string>& copied,
                                           Others& others) {
  std::vector<PassRecord> passes;
  for (const std::string& path : paths) {
    PassRecord pass = ReadPass(path);
    if (CopyOfItsFolder(pass, folder)) {
      if (std::find(copied.begin(), copied.end(), pass.path) == copied.end())
        copied.push_back(pass.path);
      continue;
    }
    if (FitOfRecord(pass, folder.identity, folder.marks) == RecordFit::kAnotherFolder) {
      others.Add(pass.path);
      continue;
    }
    // An undo cut short after it asked for a rename back: the entry tells
    // whether it was made (the next undo writes that down).
    OnTheFoldersDevice(pass, folder);
    for (RecordedRename& rename : pass.renames)
      if (rename.restoring)
        rename.restored = RestoreWasMade(rename, pass.stable,
                                         [](std::string_view name) { return IdentifyNamed(name); });
    passes.push_back(std::move(pass));
  }
  return passes;
}

// The line of --history --all for the folder whose records are kept under
// `key`, of which `passes` are the paths.
std::string FolderLine(const FolderRecords& records, const std::string& key,
                       const std::vector<std::string>& passes) {
  std::string bytes;
  std::string why = ReadRecordFile(passes.back(), bytes);
  RecordReading reading = ReadRecord(bytes);
  if (why.empty() && !Usable(reading)) why = passes.back() + " cannot be read";
  const std::string count =
      std::to_string(passes.size()) + (passes.size() == 1 ? " pass" : " passes");
  if (!why.empty()) return "?  " + count + "  (" + why + ")  " + records.FolderOf(key) + "\n";
  const PassRecord& pass = reading.pass;
  const EntryIdentity there = IdentifyFolderAt(pass.path);
  const char* now =
      !there.known ? "no folder is there now"
      : FitOfRecord(pass, there, MarksOfFolderAt(pass.path)) == RecordFit::kAnotherFolder
          ? "another folder is there now"
          : "that folder is there";
  return ShellQuote(pass.path) + "  " + count + "  (" + now + ")  " + records.FolderOf(key) + "\n";
}

}  // namespace

int History(const Request& request) {
  const Folder folder = OpenFolder(request.folder);
  FolderRecords records;
  OpenRecords(records, folder, false);  // to read: a pass may go on meanwhile
  std::string kept_in;
  const std::vector<std::string> paths = PathsOfHistory(records, folder, kept_in);
  std::vector<std::string> copied;
  Others others;
  const std::vector<PassRecord> passes = PassesOfThisFolder(paths, folder, copied, others);
  if (passes.empty()) {
    Say("No pass of nametidy-here is recorded for " + ShellQuote(folder.path) + ".\n");
    others.Tell(records);
    TellOfCopies(copied);
    TellOfKin(records, folder);
    TellOfRecordsMadeAtPath(records, folder);
    TellOfLegacyLog(folder);
    return 0;
  }
  Say("Passes recorded for " + ShellQuote(folder.path) + " in " + kept_in + ":\n");
  for (std::size_t i = 0; i < passes.size(); ++i)
    Say(HistoryLine(i + 1, passes[i]) + HistoryRenames(passes[i]));
  others.Tell(records);
  TellOfCopies(copied);
  return 0;
}

int HistoryOfAll() {
  const std::string state = UserStateFolder();
  if (state.empty()) Fail(std::string("no state folder for the records: ") + kNoStateFolder);
  FolderRecords records;
  const FolderRecords::StateOpening opened = records.OpenState(state);
  if (opened.result == FolderRecords::StateResult::kFailed) Fail(opened.problem);
  std::size_t folders = 0;
  if (opened.result == FolderRecords::StateResult::kOpened) {
    for (const std::string& key : records.Keys()) {
      const std::vector<std::string> passes = records.Passes(key);
      if (passes.empty()) continue;
      if (folders++ == 0) Say("Folders with passes recorded in " + state + ":\n");
      Say(FolderLine(records, key, passes));
    }
  }
  if (folders == 0) Say("No folder has passes of nametidy-here recorded.\n");
  return 0;
}

int Forget(const Request& request) {
  const Folder folder = OpenFolder(request.folder);
  FolderRecords records;
  OpenRecords(records, folder);
  std::vector<std::string> paths;
  std::vector<PassRecord> passes;
  for (const std::string& path : records.Passes()) {
    PassRecord pass = ReadPass(path);
    // Another folder's, or the original's of this copy: not this folder's to forget.
    if (CopyOfItsFolder(pass, folder) ||
        FitOfRecord(pass, folder.identity, folder.marks) == RecordFit::kAnotherFolder)
      continue;
    paths.push_back(path);
    passes.push_back(std::move(pass));
  }
  if (paths.empty()) {
    Say("No pass of nametidy-here is recorded for " + ShellQuote(folder.path) + ".\n");
    return 0;
  }
  Say("Passes recorded for " + ShellQuote(folder.path) + " in " + records.folder() + ":\n");
  for (std::size_t i = 0; i < passes.size(); ++i) Say(HistoryLine(i + 1, passes[i]));
  const std::string count =
      std::to_string(paths.size()) + (paths.size() == 1 ? " pass" : " passes");
  if (!request.yes &&
      !Ask("\nForget " + count + "? Their renames can then no longer be undone. [y/N] ")) {
    Say("Nothing forgotten.\n");
    return 1;
  }
  std::size_t forgotten = 0;
  for (const std::string& path : paths) {
    if (const std::string problem = records.Forget(path); !problem.empty()) {
      Say(std::to_string(forgotten) + " forgotten.\n");
      Fail(problem);
    }
    ++forgotten;
  }
  records.ForgetFolder();
  Say(std::to_string(forgotten) + " forgotten.\n");
  return 0;
}
