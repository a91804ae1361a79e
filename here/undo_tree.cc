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

// The path of the record of the pass of `folder` in the state folder
// `runs` is in: under the key the folder had when it was passed.
std::string RecordOf(const FolderRecords& runs, const RunFolder& folder) {
  return runs.FolderOf(FolderKey(folder.identity, folder.stable, folder.path)) + kPathSeparator +
         folder.record;
}

// What the record at `path` tells of a pass of the run `id`: whether it
// could be read whole as one, and then its renames made and put back.
struct PassLeft {
  bool read = false;
  std::size_t made = 0, restored = 0;
  bool left() const { return read && made > restored; }
};
PassLeft PassLeftOf(const std::string& path, std::uint64_t id) {
  PassLeft pass;
  std::string bytes;
  if (!ReadRecordFile(path, bytes).empty()) return pass;
  RecordReading reading = ReadRecord(bytes);
  if (!Usable(reading) || reading.pass.run != id) return pass;
  pass.read = true;
  for (const RecordedRename& rename : reading.pass.renames) {
    pass.made += rename.outcome == RecordedRename::Outcome::kDone || rename.restored ? 1 : 0;
    pass.restored += rename.restored ? 1 : 0;
  }
  return pass;
}

// Whether the record at `path` is a pass of the run `id` with renames made
// and not yet put back.
bool LeftToUndo(const std::string& path, std::uint64_t id) { return PassLeftOf(path, id).left(); }

// A folder of the run being undone that is in the tree.
struct InTree {
  std::size_t folder;  // in the run
  std::uint32_t node;  // in the tree; kNone on a file system without lasting
                       // identities, where it is found by the path it was
                       // passed at, which is its path again once the folders
                       // above it are undone
};

// Whether `path` is `top` or a path under it.
bool AtOrUnder(std::string_view path, std::string_view top) {
  if (!path.starts_with(top)) return false;
  return path.size() == top.size() || path[top.size()] == kPathSeparator ||
         (!top.empty() && top.back() == kPathSeparator);
}

std::vector<InTree> FoldersInTree(const RunRecord& run, const FolderTree& tree) {
  std::vector<InTree> in_tree;
  for (std::size_t i = 0; i < run.folders.size(); ++i) {
    const RunFolder& folder = run.folders[i];
    if (!folder.stable) {
      if (AtOrUnder(folder.path, tree[tree.size() - 1].name))
        in_tree.push_back({i, FolderTree::kNone});
    } else if (const std::uint32_t node = tree.Find(folder.identity, kRecordUnit);
               node != FolderTree::kNone) {
      in_tree.push_back({i, node});
    }
  }
  return in_tree;
}

// The last run with names left to put back in the tree, or none.
std::optional<std::size_t> PickRun(const std::vector<ReadRun>& runs, const FolderRecords& store,
                                   const FolderTree& tree) {
  for (std::size_t i = runs.size(); i-- > 0;)
    for (const InTree& folder : FoldersInTree(runs[i].run, tree))
      if (LeftToUndo(RecordOf(store, runs[i].run.folders[folder.folder]), runs[i].run.id)) return i;
  return std::nullopt;
}

// The folder's own last pass with names left to put back, where it was made
// alone, not as one of a run: when it began, and its record's path.
struct LonePass {
  std::int64_t started = 0;
  std::string path;
};
std::optional<LonePass> LastLonePass(const Folder& folder) {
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
    return LonePass{reading.pass.started, paths[i]};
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
  bool at_its_turn = false;  // found by its path only once the folders above
                             // it are undone: planned and checked then
};

// The folder `where` of the tree, entered, held and known by its identity,
// with the plan of the undo of its pass of the run `run`: Fail()s where it
// cannot be had.
Picked PlanFolder(const FolderTree& tree, const InTree& where, const RunRecord& run,
                  const KeyIndex& keys, Folder& folder, FolderRecords& records) {
  const bool by_path = where.node == FolderTree::kNone;
  const std::string path = by_path ? run.folders[where.folder].path : tree.PathOf(where.node);
  folder = OpenFolder(&path, "left as it is");
  if (!by_path && !SameFolder(folder.identity, tree[where.node].identity, kRecordUnit))
    Fail(ShellQuote(path) +
         " is no longer the folder it was: it was moved or replaced; left as it is");
  OpenRecords(records, folder, true, &keys);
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
  // A later pass of this folder comes back first: its renames stand on
  // this one's.
  const std::vector<std::string> passes = records.Passes();
  for (auto later = std::upper_bound(passes.begin(), passes.end(), picked.path, PassOrder);
       later != passes.end(); ++later) {
    std::string bytes;
    if (!ReadRecordFile(*later, bytes).empty()) continue;
    const RecordReading reading = ReadRecord(bytes);
    if (reading.problem == RecordProblem::kNone && LeftToUndo(*later, reading.pass.run))
      Fail("a later pass of " + ShellQuote(path) + " (" + *later +
           ") is not undone yet: nametidy-here --undo " + ShellQuote(path) +
           " puts it back first; left as it is");
  }
  int folds_case = -1;
  picked.steps = PlanPass(picked.path, picked.pass, folder, picked.folder_unverified, folds_case);
  return picked;
}

// Shows the plan of one folder of the undo, and notes what it came to.
void ShowFolderPlan(const FolderTree& tree, const RunRecord& run, const KeyIndex& keys,
                    const FolderRecords& store, FolderUndo& undo) {
  const RunFolder& passed = run.folders[undo.where.folder];
  // Found by the path it was passed at, which a folder above it may bear
  // under its new name until its own undo: its renames are counted from
  // its record now, and planned and checked at its turn.
  if (undo.where.node == FolderTree::kNone && !IdentifyFolderAt(passed.path).known) {
    const PassLeft pass = PassLeftOf(RecordOf(store, passed), run.id);
    if (!pass.read) {
      std::fflush(stdout);
      WriteText(stderr, "nametidy-here: the record of the pass of " + ShellQuote(passed.path) +
                            " cannot be read as this run's; left as it is\n");
      return;
    }
    const std::size_t left = pass.made - pass.restored;
    undo.planned = undo.at_its_turn = true;
    undo.restore = undo.unverified = left;
    Say("\nFolder: " + ShellQuote(passed.path) + "\n(" + std::to_string(left) +
        (left == 1 ? " name" : " names") +
        " to put back, unverified, once the folders above it are undone: each is checked then)\n");
    return;
  }
  try {
    Folder folder;
    FolderRecords records;
    const Picked picked = PlanFolder(tree, undo.where, run, keys, folder, records);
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
void UndoFolder(FolderTree& tree, const RunRecord& run, const KeyIndex& keys,
                const FolderUndo& undo, UndoCounts& counts, ProgressLine& progress) {
  Folder folder;
  FolderRecords records;
  const Picked picked = PlanFolder(tree, undo.where, run, keys, folder, records);
  if (!undo.at_its_turn && DigestOfSteps(picked.steps) != undo.digest)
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
  if (undo.where.node != FolderTree::kNone) tree.Renamed(undo.where.node, renamed);
  if (!applied.stopped.empty()) {
    counts.stopped = true;
    Fail(applied.stopped + "; the undo stopped there");
  }
}

// Tells of the folders of the run that are not undone from here.
void TellFoldersOutside(const ReadRun& picked, const std::vector<InTree>& in_tree,
                        const FolderTree& tree, std::size_t& not_found) {
  const RunRecord& run = picked.run;
  const std::size_t outside = run.folders.size() - in_tree.size();
  if (outside == 0) return;
  // Under the run's top, the rest of the run lies outside; at or above it,
  // what is missing was moved out of the tree or deleted.
  const bool top_in_tree = run.stable ? tree.Find(run.top, kRecordUnit) != FolderTree::kNone
                                      : AtOrUnder(run.path, tree[tree.size() - 1].name);
  if (!top_in_tree) {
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
            const std::vector<InTree>& in_tree, const ReadRun& picked, const FolderRecords& store) {
  const KeyIndex keys(store);
  const RunRecord& run = picked.run;
  Say("Undoing the run of " + LocalTime(run.started) + " made in " + ShellQuote(run.path) +
      ", recorded in " + picked.path + "\n");
  std::size_t not_found = 0;
  TellFoldersOutside(picked, in_tree, tree, not_found);
  // Top folder first: the run passed the folders deepest first.
  std::vector<FolderUndo> undos;
  for (auto folder = in_tree.rbegin(); folder != in_tree.rend(); ++folder)
    undos.push_back({*folder});
  std::size_t restore = 0, folders = 0, unverified = 0, failed = not_found;
  for (FolderUndo& undo : undos) {
    ShowFolderPlan(tree, run, keys, store, undo);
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
        UndoFolder(tree, run, keys, undo, counts, progress);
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
  // Hidden folders too: a run may have given a folder a name that hides it.
  FolderTree tree = FolderTree::Walk(top.path, top.identity, IdentifyFolderAt(state), true);
  const std::optional<std::size_t> picked = PickRun(runs, store, tree);
  if (!picked) return Undo(alone);
  const RunRecord& run = runs[*picked].run;
  if (const std::optional<LonePass> lone = LastLonePass(top)) {
    // Later by the numbers of the records where the run has a pass of this
    // folder (a run and a pass may begin in the same second); else by time.
    const auto own = std::find_if(run.folders.begin(), run.folders.end(), [&](const RunFolder& f) {
      return f.stable ? SameFolder(f.identity, top.identity, kRecordUnit) : f.path == top.path;
    });
    if (own != run.folders.end() ? PassOrder(own->record, lone->path) : lone->started > run.started)
      return Undo(alone);
  }
  return UndoRun(request, top, tree, FoldersInTree(run, tree), runs[*picked], store);
}

int HistoryTree(const Request& request) {
  const Folder top = OpenFolder(request.folder);
  FolderRecords store;
  OpenRuns(store, false);
  const std::vector<ReadRun> runs =
      store.folder().empty() ? std::vector<ReadRun>{} : ReadRuns(store);
  const FolderTree tree =
      FolderTree::Walk(top.path, top.identity, IdentifyFolderAt(UserStateFolder()), true);
  std::size_t number = 0;
  for (const ReadRun& read : runs) {
    const RunRecord& run = read.run;
    const std::vector<InTree> in_tree = FoldersInTree(run, tree);
    if (in_tree.empty() && !SameFolder(run.top, top.identity, kRecordUnit)) continue;
    if (number == 0) Say("Runs recorded in the tree of " + ShellQuote(top.path) + ":\n");
    std::vector<bool> here(run.folders.size(), false);
    for (const InTree& folder : in_tree) here[folder.folder] = true;
    std::string folders;
    std::size_t renamed = 0, restored = 0, unread = 0;
    for (std::size_t i = 0; i < run.folders.size(); ++i) {
      const PassLeft pass = PassLeftOf(RecordOf(store, run.folders[i]), run.id);
      const std::size_t made = pass.made, back = pass.restored;
      unread += pass.read ? 0 : 1;
      renamed += made;
      restored += back;
      folders += "    " + ShellQuote(run.folders[i].path) + "  " +
                 (!pass.read ? std::string("its record cannot be read as this run's")
                             : std::to_string(made) + " renamed" +
                                   (back == 0      ? std::string()
                                    : back == made ? std::string(", undone")
                                                   : ", " + std::to_string(back) + " undone")) +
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
    // Wholly undone only where every pass of it could be read.
    if (restored > 0) line += restored == renamed && unread == 0 ? "; undone" : "; undone in part";
    Say(line + "\n" + folders);
  }
  if (number == 0) Say("No run is recorded in the tree of " + ShellQuote(top.path) + ".\n");
  return 0;
}
