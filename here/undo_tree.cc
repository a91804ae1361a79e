// SPDX-License-Identifier: MIT
#include "undo_tree.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "ask.h"
#include "cli.h"
#include "console.h"
#include "folder.h"
#include "here.h"
#include "here_names.h"
#include "here_records.h"
#include "open_folder.h"
#include "quoting.h"
#include "record.h"
#include "record_store.h"
#include "run_record.h"
#include "state_files.h"
#include "stop.h"
#include "system_error.h"
#include "tidy_tree.h"
#include "tree_walk.h"
#include "undo_steps.h"

namespace {

// A run's record as read, and where it is.
struct ReadRun {
  std::string path;
  RunRecord run;
};

// Every run's record that can be read, oldest first; one that cannot is
// told, and left as it is.
std::vector<ReadRun> ReadRuns(const FolderRecords& runs) {
  std::vector<ReadRun> read;
  for (const std::string& path : runs.Runs()) {
    std::string bytes;
    std::string problem = ReadRecordFile(path, bytes);
    RunReading reading;
    if (problem.empty()) {
      reading = ReadRunRecord(bytes);
      switch (reading.problem) {
        case RecordProblem::kNone:
          if (reading.run.unit != kRecordUnit || !ReadablePaths(reading.run))
            problem = path + " is a run's record of nametidy-here on another system";
          break;
        case RecordProblem::kNewer:
          problem = path + " is a run's record of version " + std::to_string(reading.version) +
                    ", newer than this nametidy-here reads";
          break;
        case RecordProblem::kNotARecord: problem = path + " is not a run's record"; break;
        case RecordProblem::kCorrupt:
          problem = path + " is corrupt at byte " + std::to_string(reading.at);
          break;
      }
      if (!problem.empty()) problem += "; it is left as it is";
    }
    if (!problem.empty()) {
      Say(problem + "\n");
      continue;
    }
    read.push_back({path, std::move(reading.run)});
  }
  std::stable_sort(read.begin(), read.end(), [](const ReadRun& a, const ReadRun& b) {
    return std::pair(a.run.started, a.run.started_nanoseconds) <
           std::pair(b.run.started, b.run.started_nanoseconds);
  });
  return read;
}

// The folder of the tree that a folder of a run is now: by identity, or on
// a file system without lasting identities, by the path it was passed at.
class TreeIndex {
 public:
  explicit TreeIndex(const FolderTree& tree) : tree_(tree) {}
  std::uint32_t Find(const RunFolder& folder) {
    if (folder.stable) return tree_.Find(folder.identity, kRecordUnit);
    if (by_path_.empty())
      for (std::uint32_t i = 0; i < tree_.size(); ++i) by_path_.emplace(tree_.PathOf(i), i);
    const auto found = by_path_.find(folder.path);
    return found == by_path_.end() ? FolderTree::kNone : found->second;
  }

 private:
  const FolderTree& tree_;
  std::unordered_map<std::string, std::uint32_t> by_path_;
};

// The path of the record of the pass of `folder` in the state folder
// `runs` is in: under the key the folder had when it was passed.
std::string RecordOf(const FolderRecords& runs, const RunFolder& folder) {
  return runs.FolderOf(FolderKey(folder.identity, folder.stable, folder.path)) + kPathSeparator +
         folder.record;
}

// Whether the record at `path` is a pass of the run `id` with renames made
// and not yet put back; where `counts`, its renames made and put back.
bool LeftToUndo(const std::string& path, std::uint64_t id, std::size_t* made = nullptr,
                std::size_t* restored = nullptr) {
  std::string bytes;
  if (!ReadRecordFile(path, bytes).empty()) return false;
  RecordReading reading = ReadRecord(bytes);
  if (!Usable(reading) || reading.pass.run != id) return false;
  std::size_t done = 0, back = 0;
  for (const RecordedRename& rename : reading.pass.renames) {
    done += rename.outcome == RecordedRename::Outcome::kDone || rename.restored ? 1 : 0;
    back += rename.restored ? 1 : 0;
  }
  if (made) *made = done;
  if (restored) *restored = back;
  return done > back;
}

// A folder of the run being undone that is in the tree.
struct InTree {
  std::size_t folder;  // in the run
  std::uint32_t node;  // in the tree
};

std::vector<InTree> FoldersInTree(const RunRecord& run, TreeIndex& index) {
  std::vector<InTree> in_tree;
  for (std::size_t i = 0; i < run.folders.size(); ++i)
    if (const std::uint32_t node = index.Find(run.folders[i]); node != FolderTree::kNone)
      in_tree.push_back({i, node});
  return in_tree;
}

// The last run with names left to put back in the tree, or none.
std::optional<std::size_t> PickRun(const std::vector<ReadRun>& runs, const FolderRecords& store,
                                   TreeIndex& index) {
  for (std::size_t i = runs.size(); i-- > 0;)
    for (const InTree& folder : FoldersInTree(runs[i].run, index))
      if (LeftToUndo(RecordOf(store, runs[i].run.folders[folder.folder]), runs[i].run.id)) return i;
  return std::nullopt;
}

// When the folder's own last pass with names left to put back began, where
// it was made alone, not as one of a run.
std::optional<std::int64_t> LastLonePass(const Folder& folder) {
  FolderRecords records;
  OpenRecords(records, folder, false);
  const std::vector<std::string> paths = records.Passes();
  for (std::size_t i = paths.size(); i-- > 0;) {
    std::string bytes;
    if (!ReadRecordFile(paths[i], bytes).empty()) continue;
    RecordReading reading = ReadRecord(bytes);
    if (!Usable(reading) ||
        FitOfRecord(reading.pass, folder.identity, folder.marks) == RecordFit::kAnotherFolder ||
        !LeftToUndo(paths[i], reading.pass.run))
      continue;
    if (reading.pass.run != 0) return std::nullopt;
    return reading.pass.started;
  }
  return std::nullopt;
}

// A digest of a plan's steps, which tells whether the plan made at a
// folder's turn is the one shown.
std::uint64_t DigestOfSteps(const std::vector<UndoStep>& steps) {
  std::uint64_t digest = 0xcbf29ce484222325u;
  for (const UndoStep& step : steps)
    for (const std::uint64_t value :
         {std::uint64_t{step.index}, static_cast<std::uint64_t>(step.refusal),
          std::uint64_t{step.unverified}})
      digest = (digest ^ value) * 0x100000001b3u;
  return digest;
}

// One folder of the undo: where its pass's record is, and what its plan
// came to when shown.
struct FolderUndo {
  InTree where;
  bool planned = false;  // its plan was made and shown
  bool left = true;      // it had names left to put back
  std::size_t restore = 0, refused = 0, unverified = 0;
  std::uint64_t digest = 0;
};

// The folder `where` of the tree, entered, held and known by its identity,
// with the plan of the undo of its pass of the run `run`: Fail()s where it
// cannot be had.
Picked PlanFolder(const FolderTree& tree, const InTree& where, const RunRecord& run, Folder& folder,
                  FolderRecords& records) {
  const std::string path = tree.PathOf(where.node);
  folder = OpenFolder(&path, "left as it is");
  if (!SameFolder(folder.identity, tree[where.node].identity, kRecordUnit))
    Fail(ShellQuote(path) +
         " is no longer the folder it was: it was moved or replaced; left as "
         "it is");
  OpenRecords(records, folder);
  Picked picked;
  picked.path = records.folder() + kPathSeparator + run.folders[where.folder].record;
  picked.pass = ReadPass(picked.path);
  if (picked.pass.run != run.id)
    Fail(picked.path +
         " is not the pass of this run: that record was deleted, and its number "
         "given to another pass since; left as it is");
  const RecordFit fit = FitOfRecord(picked.pass, folder.identity, folder.marks);
  if (fit == RecordFit::kAnotherFolder)
    Fail(picked.path + " was made in another folder that bore these numbers; left as it is");
  picked.folder_unverified = fit == RecordFit::kThisFolderUnverified;
  int folds_case = -1;
  picked.steps = PlanPass(picked.path, picked.pass, folder, picked.folder_unverified, folds_case);
  return picked;
}

// Shows the plan of one folder of the undo, and notes what it came to.
void ShowFolderPlan(const FolderTree& tree, const RunRecord& run, FolderUndo& undo) {
  try {
    Folder folder;
    FolderRecords records;
    const Picked picked = PlanFolder(tree, undo.where, run, folder, records);
    Say("\nFolder: " + ShellQuote(folder.path) + "\n");
    const Plan plan = ShowPlan(picked);
    undo.planned = true;
    undo.left = plan.planned + plan.refused > 0;
    if (!undo.left) Say("(undone already)\n");
    undo.restore = plan.planned;
    undo.refused = plan.refused;
    undo.unverified = plan.unverified;
    undo.digest = DigestOfSteps(picked.steps);
  } catch (const Failure& failure) {
    std::fflush(stdout);
    WriteText(stderr, "nametidy-here: " + failure.message + "\n");
  }
}

// What the undo of the run came to.
struct UndoCounts {
  std::size_t restored = 0, not_restored = 0;
  std::size_t not_done = 0;  // folders left as they are
  bool stopped = false;      // a record could not be written: the undo stopped
  bool asked = false;        // the user asked the undo to stop, and it did
};

// Undoes the pass of one folder at its turn, and tells the tree the names
// its subfolders bear again: Fail()s where it is not done.
void UndoFolder(FolderTree& tree, const RunRecord& run, const FolderUndo& undo, UndoCounts& counts,
                ProgressLine& progress) {
  Folder folder;
  FolderRecords records;
  const Picked picked = PlanFolder(tree, undo.where, run, folder, records);
  if (DigestOfSteps(picked.steps) != undo.digest)
    Fail(ShellQuote(folder.path) +
         " changed while the question waited; left as it is: nametidy-here --undo " +
         ShellQuote(folder.path) + " shows its undo anew");
  const Plan plan = ShowPlan(picked, false);
  const Applied applied = Apply(picked, plan, &progress);
  counts.asked = applied.asked;
  counts.restored += applied.restored;
  counts.not_restored += applied.failed;
  Say(ShellQuote(folder.path) + ": " + std::to_string(applied.restored) + " restored" +
      (applied.failed > 0 ? ", " + std::to_string(applied.failed) + " not restored"
                          : std::string()) +
      (applied.asked ? "; stopped as asked" : "") + "\n");
  std::vector<FolderTree::Rename> renamed;
  for (const std::size_t index : applied.renamed_back) {
    const RecordedRename& rename = picked.pass.renames[index];
    if (rename.identity.kind == EntryKind::kDirectory ||
        rename.outcome == RecordedRename::Outcome::kPending)
      renamed.emplace_back(rename.new_name, rename.old_name);
  }
  tree.Renamed(undo.where.node, renamed);
  if (!applied.stopped.empty()) {
    counts.stopped = true;
    Fail(applied.stopped + "; the undo stopped there");
  }
}

// Tells of the folders of the run that are not undone from here.
void TellFoldersOutside(const ReadRun& picked, const std::vector<InTree>& in_tree,
                        const Folder& top, std::size_t& not_found) {
  const RunRecord& run = picked.run;
  const std::size_t outside = run.folders.size() - in_tree.size();
  if (outside == 0) return;
  if (!SameFolder(run.top, top.identity, kRecordUnit)) {
    Say(std::to_string(outside) + (outside == 1 ? " folder" : " folders") +
        " of the run lie outside this folder, and are left as they are: nametidy-here --undo "
        "-r " +
        ShellQuote(run.path) + " undoes them.\n");
    return;
  }
  std::vector<bool> found(run.folders.size(), false);
  for (const InTree& folder : in_tree) found[folder.folder] = true;
  for (std::size_t i = 0; i < run.folders.size(); ++i)
    if (!found[i]) {
      Say("not found in this tree: " + ShellQuote(run.folders[i].path) +
          " (moved out of it, or deleted, since); left as it is\n");
      ++not_found;
    }
}

// Undoes the run `picked`: the program's status.
int UndoRun(const Request& request, const Folder& top, FolderTree& tree,
            const std::vector<InTree>& in_tree, const ReadRun& picked) {
  const RunRecord& run = picked.run;
  Say("Undoing the run of " + LocalTime(run.started) + " made in " + ShellQuote(run.path) +
      ", recorded in " + picked.path + "\n");
  std::size_t not_found = 0;
  TellFoldersOutside(picked, in_tree, top, not_found);
  // Top folder first: the run passed the folders deepest first.
  std::vector<FolderUndo> undos;
  for (auto folder = in_tree.rbegin(); folder != in_tree.rend(); ++folder)
    undos.push_back({*folder});
  std::size_t restore = 0, folders = 0, unverified = 0, failed = not_found;
  for (FolderUndo& undo : undos) {
    ShowFolderPlan(tree, run, undo);
    if (!undo.planned) ++failed;
    restore += undo.restore;
    unverified += undo.unverified;
    folders += undo.restore > 0 ? 1 : 0;
  }
  if (restore == 0) {
    Say("\nNothing can be restored.\n");
    return 2;
  }
  if (unverified > 0)
    Say(std::string("\n").append(std::to_string(unverified)) +
        (unverified == 1 ? " entry is" : " entries are") +
        " unverified: matched by kind, size and modification time, or by name alone where the\n"
        "pass was cut short, since the record or the file system cannot tell its identity\n"
        "for certain.\n");
  if (!request.yes && !Ask(std::string("\nRestore ").append(std::to_string(restore)) +
                           (restore == 1 ? " name in " : " names in ") + std::to_string(folders) +
                           (folders == 1 ? " folder" : " folders") + "? [y/N] ")) {
    Say("Nothing restored.\n");
    return 1;
  }
  RequireTopStill(top, "nothing restored");
  UndoCounts counts;
  CatchStop();
  {
    ProgressLine progress(folders, "restored");
    for (const FolderUndo& undo : undos) {
      if (counts.stopped || counts.asked) break;
      if (undo.restore == 0) {
        counts.not_restored += undo.refused;
        continue;
      }
      if (StopAsked()) {
        counts.asked = true;
        break;
      }
      try {
        UndoFolder(tree, run, undo, counts, progress);
      } catch (const Failure& failure) {
        Say("");  // the progress line off the terminal first
        std::fflush(stdout);
        WriteText(stderr, "nametidy-here: " + failure.message + "\n");
        ++counts.not_done;
      }
      progress.FolderDone();
    }
  }
  ReleaseStop();
  Say("\n" + std::to_string(counts.restored) + " restored" +
      (counts.not_restored > 0 ? ", " + std::to_string(counts.not_restored) + " not restored"
                               : std::string()) +
      (counts.not_done + failed > 0
           ? "; " + std::to_string(counts.not_done + failed) +
                 (counts.not_done + failed == 1 ? " folder" : " folders") + " left as they are"
           : std::string()) +
      (counts.asked ? "; stopped as asked" : "") + ".\n");
  if (counts.asked) {
    Say("Stopped after the rename back in hand; nametidy-here --undo -r " + ShellQuote(top.path) +
        " puts back the rest.\n");
    return kStoppedStatus;
  }
  if (counts.restored == 0) return 2;
  return counts.not_restored + counts.not_done + failed > 0 ? 3 : 0;
}

}  // namespace

int UndoTree(const Request& request) {
  const Folder top = OpenFolder(request.folder);
  FolderRecords store;
  OpenRuns(store, false);
  Request alone = request;
  alone.recursive = false;
  if (store.folder().empty()) return Undo(alone);  // no run was ever recorded
  const std::vector<ReadRun> runs = ReadRuns(store);
  const std::string state = UserStateFolder();
  FolderTree tree = FolderTree::Walk(top.path, top.identity, IdentifyFolderAt(state));
  TreeIndex index(tree);
  const std::optional<std::size_t> picked = PickRun(runs, store, index);
  const std::optional<std::int64_t> lone = LastLonePass(top);
  if (!picked || (lone && *lone > runs[*picked].run.started)) return Undo(alone);
  return UndoRun(request, top, tree, FoldersInTree(runs[*picked].run, index), runs[*picked]);
}

int HistoryTree(const Request& request) {
  const Folder top = OpenFolder(request.folder);
  FolderRecords store;
  OpenRuns(store, false);
  const std::vector<ReadRun> runs =
      store.folder().empty() ? std::vector<ReadRun>{} : ReadRuns(store);
  const FolderTree tree =
      FolderTree::Walk(top.path, top.identity, IdentifyFolderAt(UserStateFolder()));
  TreeIndex index(tree);
  std::size_t number = 0;
  for (const ReadRun& read : runs) {
    const RunRecord& run = read.run;
    const std::vector<InTree> in_tree = FoldersInTree(run, index);
    if (in_tree.empty() && !SameFolder(run.top, top.identity, kRecordUnit)) continue;
    if (number == 0) Say("Runs recorded in the tree of " + ShellQuote(top.path) + ":\n");
    std::vector<bool> here(run.folders.size(), false);
    for (const InTree& folder : in_tree) here[folder.folder] = true;
    std::string folders;
    std::size_t renamed = 0, restored = 0;
    for (std::size_t i = 0; i < run.folders.size(); ++i) {
      std::size_t made = 0, back = 0;
      LeftToUndo(RecordOf(store, run.folders[i]), run.id, &made, &back);
      renamed += made;
      restored += back;
      folders += "    " + ShellQuote(run.folders[i].path) + "  " + std::to_string(made) +
                 " renamed" +
                 (back == 0      ? std::string()
                  : back == made ? std::string(", undone")
                                 : ", " + std::to_string(back) + " undone") +
                 (here[i] ? "" : " (not in this tree now)") + "\n";
    }
    std::string line = std::to_string(++number) + "  " + LocalTime(run.started) + "  " +
                       ShellQuote(run.path) + "  " + std::to_string(run.folders.size()) +
                       (run.folders.size() == 1 ? " folder, " : " folders, ") +
                       std::to_string(renamed) + " renamed";
    if (run.finished && run.kept > 0) line += ", " + std::to_string(run.kept) + " kept";
    if (run.finished && run.failed > 0)
      line += ", " + std::to_string(run.failed) + " folders not done";
    if (run.stopped) line += ", stopped";
    if (!run.finished) line += ", cut short";
    if (restored > 0) line += restored == renamed ? "; undone" : "; undone in part";
    Say(line + "\n" + folders);
  }
  if (number == 0) Say("No run is recorded in the tree of " + ShellQuote(top.path) + ".\n");
  return 0;
}
