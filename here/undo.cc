// SPDX-License-Identifier: MIT
#include "undo.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ask.h"
#include "cli.h"
#include "console.h"
#include "enter_wait.h"
#include "folder.h"
#include "folder_listing.h"
#include "here.h"
#include "here_names.h"
#include "here_records.h"
#include "open_folder.h"
#include "quoting.h"
#include "record.h"
#include "record_store.h"
#include "rename.h"
#include "state_files.h"
#include "stop.h"
#include "system_error.h"
#include "undo_steps.h"
#include "undo_tree.h"

namespace {

// "cannot write PATH: why", where `file` is the record at `path` whose
// last call failed.
std::string CannotWrite(const std::string& path, const RecordFile& file) {
  return "cannot write " + path + ": " + DescribeError(file.error());
}

// Settles a record that an undo cut short after it asked for a rename
// back, before anything else is read from it: the entry tells whether the
// rename back was made, and the record is made to say so (its 'U' added,
// or its 'R' taken away), under the folder's lock.
void SettleCutUndo(const std::string& path, PassRecord& pass,
                   const std::function<EntryIdentity(std::string_view)>& look_up) {
  const auto cut = std::find_if(pass.renames.begin(), pass.renames.end(),
                                [](const RecordedRename& rename) { return rename.restoring; });
  if (cut == pass.renames.end()) return;
  const bool made = RestoreWasMade(*cut, pass.stable, look_up);
  RecordFile file;
  if (const std::string problem =
          file.OpenToAppend(path, made ? pass.whole : pass.before_restoring);
      !problem.empty())
    Fail(problem + "; nothing restored");
  EntryBuffer buffer;
  buffer.Restored(static_cast<std::uint32_t>(cut - pass.renames.begin()));
  if ((made && !file.Append(buffer.bytes())) || !file.Sync())
    Fail(CannotWrite(path, file) + "; nothing restored");
  cut->restoring = false;
  cut->restored = made;
  pass.whole = file.size();
  Say("The last undo was cut short " +
      std::string(made ? "just after it renamed " : "before it renamed ") +
      ShellQuote(cut->new_name) + " back to " + ShellQuote(cut->old_name) + "; " + path +
      " now says so.\n");
}

EntryIdentity LookUp(std::string_view name) { return IdentifyNamed(name); }

}  // namespace

std::vector<UndoStep> PlanPass(const std::string& path, PassRecord& pass, const Folder& folder,
                               bool folder_unverified, int& folds_case) {
  OnTheFoldersDevice(pass, folder);
  SettleCutUndo(path, pass, LookUp);
  FoldName fold = nullptr;
  if (NamesFoldAlike(pass, FoldRecordedName)) {
    if (folds_case < 0) folds_case = FolderFoldsCase() ? 1 : 0;
    if (folds_case == 1) fold = FoldRecordedName;
  }
  std::vector<UndoStep> steps = PlanUndo(pass, LookUp, fold, !folder_unverified);
  for (UndoStep& step : steps) step.unverified = step.unverified || folder_unverified;
  return steps;
}

namespace {

// The last pass with renames left to restore: a rename that a kill kept
// from being made is not one of them.
Picked PickPass(const Folder& folder, const FolderRecords& records) {
  Picked picked;
  picked.paths = records.Passes();
  // Whether the folder folds case takes a listing to tell, and matters only
  // where two names of a pass differ in case only.
  int folds_case = -1;  // not known yet
  for (std::size_t i = picked.paths.size(); i-- > 0 && picked.path.empty();) {
    PassRecord& pass = picked.pass = ReadPass(picked.paths[i]);
    if (CopyOfItsFolder(pass, folder)) {
      if (std::find(picked.copied.begin(), picked.copied.end(), pass.path) == picked.copied.end())
        picked.copied.push_back(pass.path);
      continue;
    }
    const RecordFit fit = FitOfRecord(pass, folder.identity, folder.marks);
    if (fit == RecordFit::kAnotherFolder) {
      picked.others.Add(pass.path);
      continue;
    }
    picked.folder_unverified = fit == RecordFit::kThisFolderUnverified;
    picked.any_of_this_folder = true;
    picked.steps = PlanPass(picked.paths[i], pass, folder, picked.folder_unverified, folds_case);
    if (std::ranges::any_of(picked.steps, [](const UndoStep& step) {
          return step.refusal != UndoStep::Refusal::kNotMade;
        }))
      picked.path = picked.paths[i];
  }
  return picked;
}

// Tells why there is nothing to undo, and of the records that are not this
// folder's.
void TellNothingToUndo(const Folder& folder, const FolderRecords& records, const Picked& picked) {
  Say("Nothing to undo in " + ShellQuote(folder.path) + ".\n");
  picked.others.Tell(records);
  TellOfCopies(picked.copied);
  if (picked.paths.empty()) TellOfKin(records, folder);
  if (!picked.any_of_this_folder) TellOfRecordsMadeAtPath(records, folder);
  if (!picked.any_of_this_folder) TellOfLegacyLog(folder);
  if (picked.paths.empty() && !folder.stable)
    Say("On this file system a folder's record is found by its path: a folder moved or\n"
        "renamed since its pass is undone once it is back at the path it had then.\n");
}

// Tells which pass is undone, and from where.
void TellPassPicked(const Folder& folder, const Picked& picked) {
  Say("Folder: " + ShellQuote(folder.path) + "\n");
  // Only where that path no longer names this folder: not a path to it by
  // a link, say.
  if (picked.pass.path != folder.path &&
      !SameFolder(IdentifyFolderAt(picked.pass.path), folder.identity, kRecordUnit))
    Say("(tidied as " + ShellQuote(picked.pass.path) + ": it was moved or renamed since)\n");
  Say("Undoing the pass recorded in " + picked.path + "\n");
  if (picked.folder_unverified)
    Say("This file system keeps no birth time: the record is taken for this folder's by its\n"
        "inode and file system, which a folder made anew at that inode would share.\n");
  Say("\n");
}

}  // namespace

Plan ShowPlan(const Picked& picked, bool show) {
  Plan plan;
  for (const UndoStep& step : picked.steps) {
    const RecordedRename& rename = picked.pass.renames[step.index];
    if (step.refusal == UndoStep::Refusal::kNotMade) continue;
    if (step.refusal != UndoStep::Refusal::kNone) {
      ++plan.refused;
      UndoStep named = step;
      // Named as its bearer bears it: a twin in other capitals, say.
      if (step.refusal == UndoStep::Refusal::kTaken) named.holder = NameBorne(rename.old_name);
      if (show)
        Say("not restored: " + ShellQuote(rename.old_name) + " (" + RefusalReason(named, rename) +
            ")\n");
      continue;
    }
    ++plan.planned;
    if (step.unverified) ++plan.unverified;
    if (show)
      Say(ShellQuote(rename.new_name) + " -> " + ShellQuote(rename.old_name) +
          (step.unverified ? " (unverified)\n" : "\n"));
  }
  return plan;
}

namespace {

// Shows the plan and asks whether to carry it out: nothing, to go on, or
// the status to end with.
std::optional<int> ConfirmPlan(const Request& request, const Folder& folder, const Plan& plan) {
  if (plan.planned == 0) {
    Say("\nNothing can be restored.\n");
    return 2;
  }
  // Appended, not "\n" + ...: GCC 12 warns falsely of an overlap there.
  if (plan.unverified > 0)
    Say(std::string("\n").append(std::to_string(plan.unverified)) +
        (plan.unverified == 1 ? " entry is" : " entries are") +
        " unverified: matched by kind, size and modification time, or by name alone where the\n"
        "pass was cut short, since the record or the file system cannot tell its identity\n"
        "for certain.\n");
  if (!request.yes && !Ask(std::string("\nRestore ").append(std::to_string(plan.planned)) +
                           (plan.planned == 1 ? " name" : " names") + "? [y/N] ")) {
    Say("Nothing restored.\n");
    return 1;
  }
  RequireFolderStill(folder, "nothing restored");
  return std::nullopt;
}

// Opens the record at `path` to add the undo to it, with room set aside
// for every entry it writes before its first rename back, so that a full
// disk stops it here, before it renames anything; writes its beginning.
// The size of the record before the undo: where an undo that restores
// nothing takes it back to.
std::uint64_t BeginUndoRecord(RecordFile& file, const std::string& path, const PassRecord& pass,
                              std::size_t planned) {
  if (const std::string problem = file.OpenToAppend(path, pass.whole); !problem.empty())
    Fail(problem + "; nothing restored");
  const std::uint64_t before = file.size();
  EntryBuffer buffer;
  buffer.UndoBegins(Now());
  const std::uint64_t begins = buffer.bytes().size();
  buffer.Clear();
  buffer.Restoring(0);
  buffer.Restored(0);
  const std::uint64_t per_step = buffer.bytes().size();
  buffer.Clear();
  if (file.Reserve(begins + planned * per_step) == RecordFile::Reserved::kFailed)
    Fail("no room for the undo's record in " + path + ": " + DescribeError(file.error()) +
         "; nothing restored");
  buffer.UndoBegins(Now());
  if (!file.Append(buffer.bytes())) Fail(CannotWrite(path, file) + "; nothing restored");
  return before;
}

// Appends the one entry `write` puts in `buffer`: false where it cannot.
template <class Write>
bool AppendEntry(RecordFile& file, EntryBuffer& buffer, const Write& write) {
  buffer.Clear();
  write(buffer);
  return file.Append(buffer.bytes());
}

// Makes the rename back of `step`, its intent recorded first and its
// outcome after, and tells what came of it.
void RestoreStep(const UndoStep& step, const RecordedRename& rename, bool stable,
                 const std::string& path, RecordFile& file, Applied& applied) {
  const std::string_view from = rename.new_name, to = rename.old_name;
  const auto index = static_cast<std::uint32_t>(step.index);
  EntryBuffer buffer;
  // Checked, renamed without replacing, checked again. What is left is
  // the moment between the first check and the rename: another process
  // that puts a different entry under the new name just then has that
  // entry renamed instead. Nothing is replaced or lost even so, and the
  // second check tells it.
  if (!SameEntry(IdentifyNamed(from), step.expected, stable)) {
    Say("not restored: " + ShellQuote(rename.old_name) + " (" + ShellQuote(rename.new_name) +
        " changed meanwhile)\n");
    ++applied.failed;
    return;
  }
  // The intent first: a rename back is never made that the record does
  // not hold. Killed after it, the next undo asks the entry.
  const std::uint64_t before = file.size();
  if (!AppendEntry(file, buffer, [&](EntryBuffer& entry) { entry.Restoring(index); })) {
    applied.stopped = CannotWrite(path, file);
    return;
  }
  if (const std::int32_t error = RenameBack(from, to, step.expected, stable)) {
    Say("not restored: " + ShellQuote(rename.old_name) + " (" + DescribeError(error) + ")\n");
    ++applied.failed;
    // Nothing was renamed: its intent goes again, so that a record grows
    // only by what was undone.
    if (!file.TruncateTo(before)) applied.stopped = CannotWrite(path, file);
    return;
  }
  ++applied.restored;
  applied.renamed_back.push_back(step.index);
  if (!AppendEntry(file, buffer, [&](EntryBuffer& entry) { entry.Restored(index); })) {
    applied.stopped = CannotWrite(path, file) + "; " + ShellQuote(rename.old_name) +
                      " is back, which the next undo finds";
    return;
  }
  const EntryIdentity now = IdentifyNamed(to);
  if (!now.known)
    Say("restored as " + ShellQuote(rename.old_name) +
        ", and moved or renamed again since by another program: check it\n");
  else if (!SameEntry(now, step.expected, stable))
    Say("restored as " + ShellQuote(rename.old_name) +
        ", but another entry had taken the place of " + ShellQuote(rename.new_name) +
        " just before: check it\n");
}

}  // namespace

Applied Apply(const Picked& picked, const Plan& plan, ProgressLine* progress) {
  RecordFile file;
  const std::uint64_t start = BeginUndoRecord(file, picked.path, picked.pass, plan.planned);
  Say("\n");
  Applied applied;
  applied.failed = plan.refused;
  for (const UndoStep& step : picked.steps) {
    if (step.refusal != UndoStep::Refusal::kNone) continue;
    if (StopAsked()) {
      applied.asked = true;
      break;
    }
    const std::size_t restored = applied.restored;
    RestoreStep(step, picked.pass.renames[step.index], picked.pass.stable, picked.path, file,
                applied);
    if (progress && applied.restored > restored) progress->Entry();
    if (!applied.stopped.empty()) break;
  }
  // An undo that put nothing back leaves no trace in the record.
  if (applied.restored == 0 && applied.stopped.empty() && !file.TruncateTo(start))
    applied.stopped = CannotWrite(picked.path, file);
  if (applied.stopped.empty() && !file.Sync()) applied.stopped = CannotWrite(picked.path, file);
  return applied;
}

int ReportUndo(const Applied& applied) {
  Say(std::to_string(applied.restored) + " restored" +
      (applied.failed > 0 ? ", " + std::to_string(applied.failed) + " not restored"
                          : std::string()) +
      (applied.asked ? "; stopped as asked" : "") + ".\n");
  if (!applied.stopped.empty()) {
    if (applied.restored == 0) Fail(applied.stopped + "; the undo stopped there");
    std::fflush(stdout);
    WriteText(stderr, "nametidy-here: " + applied.stopped + "; the undo stopped there\n");
    return 3;  // done in part
  }
  if (applied.asked) {
    Say("Stopped after the rename back in hand; nametidy-here --undo puts back the rest.\n");
    return kStoppedStatus;
  }
  return applied.restored == 0 ? 2 : applied.failed > 0 ? 3 : 0;
}

int Undo(const Request& request) {
  if (request.recursive) return UndoTree(request);
  const Folder folder = OpenFolder(request.folder);
  FolderRecords records;
  OpenRecords(records, folder);
  const Picked picked = PickPass(folder, records);
  if (picked.path.empty()) {
    TellNothingToUndo(folder, records, picked);
    return 0;
  }
  TellPassPicked(folder, picked);
  const Plan plan = ShowPlan(picked);
  if (const std::optional<int> status = ConfirmPlan(request, folder, plan)) return *status;
  CatchStop();
  Applied applied;
  {
    ProgressLine progress(1, "restored");
    applied = Apply(picked, plan, &progress);
  }
  ReleaseStop();
  return ReportUndo(applied);
}
