// SPDX-License-Identifier: MIT
#include "tidy_tree.h"

#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "ask.h"
#include "cli.h"
#include "console.h"
#include "folder.h"
#include "folder_pass.h"
#include "here.h"
#include "here_names.h"
#include "here_records.h"
#include "home_guard.h"
#include "listing.h"
#include "open_folder.h"
#include "paged_preview.h"
#include "progress.h"
#include "quoting.h"
#include "record_store.h"
#include "run_record.h"
#include "state_files.h"
#include "stop.h"
#include "system_error.h"
#include "tree_walk.h"

namespace {

// What the preview found of one folder of the tree: all that is kept of it
// until its turn.
struct Planned {
  bool read = false;  // its preview was made
  ListingDigest digest;
  std::size_t renamed = 0, kept = 0;
};

// The record of the run being made.
class RunRecordFile {
 public:
  // Makes the run's record in `runs` and writes its beginning: Fail()s
  // where it cannot, before anything is renamed.
  RunRecordFile(FolderRecords& runs, const Folder& top) {
    std::random_device random;
    while (id_ == 0) id_ = (std::uint64_t{random()} << 32) ^ random();
    path_ = runs.folder() + kPathSeparator + RunRecordName(id_);
    if (const std::string problem = file_.Create(path_); !problem.empty())
      Fail(problem + "; nothing renamed");
    runs.Keep();
    RunBuffer head;
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(now);
    head.Begin(seconds.count(),
               static_cast<std::uint32_t>(
                   std::chrono::duration_cast<std::chrono::nanoseconds>(now - seconds).count()),
               id_, top.stable, top.identity, RecordedPath(top.path));
    if (head.cut())
      Fail("the path of " + top.shown + " is too long for the record; nothing renamed");
    if (!file_.Append(RunPreamble(kRecordUnit)) || !file_.Append(head.bytes()) || !file_.Sync())
      Fail("cannot write " + path_ + ": " + DescribeError(file_.error()) + "; nothing renamed");
  }
  std::uint64_t id() const { return id_; }
  const std::string& path() const { return path_; }
  // Names the pass of `folder`, whose record is at `record_path`, before
  // its first rename: Fail()s where it cannot.
  void Pass(const Folder& folder, const std::string& record_path) {
    RunBuffer entry;
    entry.Pass(folder.identity, folder.stable, RecordedPath(folder.path),
               record_path.substr(record_path.rfind(kPathSeparator) + 1));
    if (entry.cut() || !file_.Append(entry.bytes()) || !file_.Sync())
      Fail("cannot write the run's record " + path_ + ": " + DescribeError(file_.error()) +
           "; nothing renamed there");
  }
  // Ends the run's record, with its stop where the user asked for one:
  // false where it cannot.
  bool End(std::uint64_t passed, std::uint64_t renamed, std::uint64_t kept, std::uint64_t failed,
           bool stopped) {
    RunBuffer entry;
    if (stopped) entry.Stopped(Now());
    entry.End(Now(), passed, renamed, kept, failed);
    return file_.Append(entry.bytes()) && file_.Sync();
  }
  std::int32_t error() const { return file_.error(); }

 private:
  std::uint64_t id_ = 0;
  std::string path_;
  RecordFile file_;
};

// Tells on standard error what kept a folder of the tree from being done.
void TellNotDone(const std::string& message) {
  Say("");  // the progress line off the terminal first
  std::fflush(stdout);
  WriteText(stderr, "nametidy-here: " + message + "\n");
}

// Previews the folder `index` of `tree`, its lines (its counts alone where
// `quiet`) appended to `text` where it has work, and adds it to `totals`, and the hidden entries it
// renames to `hidden`, by their paths in the tree.
Planned PreviewTreeFolder(const FolderTree& tree, std::size_t index,
                          const std::vector<StateHolder>& holders, TreeTotals& totals,
                          HiddenRenames& hidden, std::string& text, bool quiet) {
  Planned planned;
  const std::string path = tree.PathOf(index);
  try {
    const Folder folder = OpenFolder(&path, "left as it is");
    if (!SameFolder(folder.identity, tree[index].identity, kRecordUnit))
      Fail(ShellQuote(path) + " was replaced while the tree was read");
    std::string lines;
    const Previewed shown = PreviewFolder(folder, holders, &lines, !quiet);
    planned.read = true;
    planned.digest = DigestOfListing(Entries(shown.before));
    planned.renamed = shown.counts.renamed;
    planned.kept = shown.counts.kept;
    AddToTotals(shown.counts, totals);
    // The folder's path within the tree's top ("/" or "C:\\" ends in its
    // separator), with a separator after it; empty for the top.
    const std::string& top = tree[tree.size() - 1].name;
    const std::size_t skip = top.ends_with(kPathSeparator) ? top.size() : top.size() + 1;
    const std::string within = path.size() > skip ? path.substr(skip) + kPathSeparator : "";
    for (const std::string& name : shown.hidden.names) hidden.Add(within + name);
    hidden.count += shown.hidden.count - shown.hidden.names.size();
    if (shown.counts.renamed + shown.counts.kept > 0)
      text += "Folder: " + ShellQuote(folder.path) + "\n\n" + lines + "\n";
  } catch (const Failure& failure) {
    TellNotDone(failure.message);
    ++totals.unread;
  }
  return planned;
}

// What the run did, in all.
struct RunCounts {
  std::size_t passed = 0, renamed = 0, kept = 0;
  std::size_t not_done = 0;  // folders with work left as they are
  bool stopped = false;      // a record could not be written: the run stopped
  bool asked = false;        // the user asked the run to stop, and it did
};

// Passes the folder `index` of the tree at its turn, recorded as one of
// `run`: Fail()s where it is not done.
void PassTreeFolder(const FolderTree& tree, std::size_t index, const Planned& planned,
                    const std::vector<StateHolder>& holders, const KeyIndex& keys,
                    RunRecordFile& run, RunCounts& counts, ProgressLine& progress) {
  const std::string path = tree.PathOf(index);
  const Folder folder = OpenFolder(&path, "left as it is");
  if (!SameFolder(folder.identity, tree[index].identity, kRecordUnit))
    Fail(ShellQuote(path) +
         " is no longer the folder shown: it was moved or replaced while the question waited; "
         "left as it is");
  FolderRecords records;
  OpenRecords(records, folder, true, &keys);
  Previewed shown = PreviewFolder(folder, holders, nullptr);
  if (!(DigestOfListing(Entries(shown.before)) == planned.digest))
    Fail(ShellQuote(path) + " changed while the question waited (" +
         std::to_string(shown.before.names.size()) +
         " entries listed now); left as it is: nametidy-here " + ShellQuote(path) +
         " shows it anew");
  const NameIndex<NameTable> listed(shown.before.names);
  const Reconciled reconciled = Reconcile(folder, shown, listed);
  const PassOutcome outcome = PassWithRecord(
      folder, records, shown, listed, reconciled,
      RunTie{run.id(), [&](const std::string& record_path) { run.Pass(folder, record_path); }},
      &progress);
  const PassReport& report = outcome.report;
  ++counts.passed;
  counts.asked = outcome.stopped_at_asking;
  counts.renamed += report.renamed;
  counts.kept += outcome.kept;
  Say(ShellQuote(folder.path) + ": " + std::to_string(report.renamed) + " renamed" +
      (report.again > 0 ? " (" + std::to_string(report.again) + " again)" : std::string()) + ", " +
      std::to_string(outcome.kept) + " kept" +
      (reconciled.changed.empty()
           ? std::string()
           : ", " + std::to_string(reconciled.changed.size()) + " changed by others") +
      (counts.asked ? "; stopped as asked" : "") + "\n");
  if (outcome.stopped) {
    counts.stopped = true;
    Fail("the record " + outcome.record_path +
         " could not be written: " + DescribeError(outcome.record_error) +
         "; the run stopped there, and what is recorded can be undone");
  }
  if (outcome.record_error != 0)
    Fail("the record of the pass of " + ShellQuote(path) + " was lost: the end of " +
         outcome.record_path + " could not be written to the disk (" +
         DescribeError(outcome.record_error) + ")");
  if (!outcome.lost.empty())
    Fail("the record of the pass of " + ShellQuote(path) + " was lost: " + outcome.record_path +
         " " + outcome.lost + "; its renames cannot be put back");
  if (report.failed > 0)
    Fail(ShellQuote(path) + ": " + std::to_string(report.failed) +
         (report.failed == 1 ? " rename" : " renames") + " failed, each named above");
}

// The status of a run that left `not_done` folders with work not done, of
// `asked` in all.
int RunStatus(std::size_t not_done, std::size_t asked) {
  if (not_done == 0) return 0;
  return not_done < asked ? 3 : 2;
}

}  // namespace

void OpenRuns(FolderRecords& runs, bool make) {
  const std::string state = UserStateFolder();
  if (state.empty())
    Fail(std::string("no state folder for the record: ") + kNoStateFolder + "; nothing renamed");
  if (!make) {
    FolderRecords probe;  // only looks: the state folder is not made for a look
    const FolderRecords::StateOpening opened = probe.OpenState(state);
    if (opened.result == FolderRecords::StateResult::kFailed) Fail(opened.problem);
    if (opened.result == FolderRecords::StateResult::kNone) return;
  }
  const Locking taken = runs.Open(state, std::string(kRunsFolder), false, false);
  if (taken.result != LockResult::kTaken) Fail(taken.problem + "; nothing renamed");
}

int TidyTree(const Request& request) {
  const Folder top = OpenFolder(request.folder);
  const bool preview_only = request.mode == Request::Mode::kPreview;
  const HomeStand stand = preview_only ? HomeStand::kApart : StandOf(top);
  if (request.yes) RefuseYesAtHome(stand, top);
  FolderRecords runs;
  // Made before the tree is read, so that a state folder made within it
  // changes no folder's listing between the preview and the pass.
  if (!preview_only) OpenRuns(runs, true);
  const std::string state = UserStateFolder();
  const FolderTree tree = FolderTree::Walk(
      top.path, top.identity, state.empty() ? EntryIdentity{} : IdentifyFolderAt(state));
  const std::vector<StateHolder> holders = StateHolders();
  std::vector<Planned> planned(tree.size());
  TreeTotals totals;
  for (const std::string& path : tree.passed_over()) {
    TellNotDone("not gone into " + ShellQuote(path) +
                ": the code page has no exact form of its name; left as it is");
    ++totals.unread;
  }
  HiddenRenames hidden;
  // Said folder by folder, or where it may go through the pager, whole.
  const bool may_page = MayPage();
  std::string text;
  for (std::size_t i = 0; i < tree.size(); ++i) {
    planned[i] = PreviewTreeFolder(tree, i, holders, totals, hidden, text, request.quiet);
    if (!may_page) {
      Say(text);
      text.clear();
    }
  }
  SayPreview(text + FormatTreeTotals(totals));
  if (preview_only)
    return totals.unread > 0 ? RunStatus(totals.unread, totals.folders + totals.unread) : 0;
  std::size_t to_pass = 0;
  for (const Planned& folder : planned) to_pass += folder.renamed > 0 ? 1 : 0;
  // The folders asked: those to pass, and those that could not be read.
  const std::size_t asked = to_pass + totals.unread;
  if (totals.renamed == 0) {
    Say("\nNothing to rename.\n");
    return RunStatus(totals.unread, totals.folders + totals.unread);
  }
  if (!top.stable)
    Say("\nThis file system keeps no lasting identity of entries: an undo will match each\n"
        "entry by its kind, size and modification time, unverified.\n");
  if (stand != HomeStand::kApart) Say(HomeWarning(stand, top, hidden, true));
  if (!request.yes && !Ask(std::string("\n").append(Question(totals.renamed, to_pass)))) {
    Say("Nothing renamed.\n");
    return 1;
  }
  RequireTopStill(top, "nothing renamed");
  RunRecordFile run(runs, top);
  const KeyIndex keys(runs);
  Say("\n");
  RunCounts counts;
  CatchStop();
  std::size_t left = to_pass;  // folders with renames not yet begun
  {
    ProgressLine progress(to_pass, "renamed");
    for (std::size_t i = 0; i < tree.size() && !counts.stopped && !counts.asked; ++i) {
      if (planned[i].renamed == 0) continue;
      // Between two folders: none is begun that the user asked not to be.
      if (StopAsked()) {
        counts.asked = true;
        break;
      }
      --left;
      try {
        PassTreeFolder(tree, i, planned[i], holders, keys, run, counts, progress);
      } catch (const Failure& failure) {
        TellNotDone(failure.message);
        ++counts.not_done;
      }
      progress.FolderDone();
    }
  }
  // A record that could not be written stopped the run: the folders not
  // begun are left as they are.
  if (counts.stopped) counts.not_done += left;
  const bool ended =
      run.End(counts.passed, counts.renamed, counts.kept, counts.not_done, counts.asked);
  ReleaseStop();
  std::string closing =
      std::to_string(counts.renamed) + " renamed in " + std::to_string(counts.passed) +
      (counts.passed == 1 ? " folder, " : " folders, ") + std::to_string(counts.kept) + " kept";
  if (counts.not_done > 0)
    closing += "; " + std::to_string(counts.not_done) +
               (counts.not_done == 1 ? " folder" : " folders") + " not done";
  if (counts.asked)
    closing += "; stopped as asked, " + std::to_string(left) +
               (left == 1 ? " folder" : " folders") + " not begun";
  Say(std::string("\n").append(closing) + ".\n");
  if (counts.passed > 0)
    Say("Recorded as a run in " + run.path() + "; nametidy-here --undo -r " + ShellQuote(top.path) +
        " puts the names back.\n");
  if (!ended) {
    TellNotDone("the end of the run's record " + run.path() + " could not be written (" +
                DescribeError(run.error()) + "); each folder's pass is recorded whole");
    return counts.not_done + totals.unread == asked ? 2 : 3;
  }
  if (counts.asked) return kStoppedStatus;
  return RunStatus(counts.not_done + totals.unread, asked);
}
