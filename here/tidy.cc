// SPDX-License-Identifier: MIT
#include "tidy.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ask.h"
#include "cli.h"
#include "console.h"
#include "enter_wait.h"
#include "entry_sets.h"
#include "folder.h"
#include "folder_listing.h"
#include "here.h"
#include "here_names.h"
#include "here_records.h"
#include "listing.h"
#include "open_folder.h"
#include "preview.h"
#include "quoting.h"
#include "record.h"
#include "record_store.h"
#include "recorder.h"
#include "rename_pass.h"
#include "state_files.h"
#include "system_error.h"

namespace {

// The names of the entries of `folder` that hold the user's state folder,
// or a folder on the way to it, as the pass lists them: renamed, one would
// take the records with it, and the undo would find none. The path as given
// is walked, whose links are entries too, and where each of its levels
// leads, every link on the way followed.
std::vector<std::string> EntryHoldingState(const Folder& folder) {
  std::vector<std::string> held;
  const std::string state = UserStateFolder();
  if (state.empty()) return held;
  std::vector<std::string> paths = {state, RealPath(state)};
  for (std::size_t at = state.find(kPathSeparator); at != std::string::npos;
       at = state.find(kPathSeparator, at + 1))
    if (at > 0) paths.push_back(RealPath(state.substr(0, at)));
  for (const std::string& path : paths) {
    for (std::size_t at = path.find(kPathSeparator);
         at != std::string::npos && at + 1 < path.size(); at = path.find(kPathSeparator, at + 1)) {
      // The folder above the component after `at`: "/" or "C:\" at the top.
      const bool top = at == 0 || (at == 2 && path[1] == ':');
      const std::string above = path.substr(0, top ? at + 1 : at);
      if (!SameFolder(IdentifyFolderAt(above), folder.identity, kRecordUnit)) continue;
      const std::size_t end = path.find(kPathSeparator, at + 1);
      const std::string name =
          ListedName(path.substr(at + 1, end == std::string::npos ? end : end - at - 1));
      if (!name.empty() && std::find(held.begin(), held.end(), name) == held.end())
        held.push_back(name);
    }
  }
  return held;
}

// A preview line with its names as people read them (ShownName), as the
// line of an entry kept for having no exact form in the code page shows
// its own name.
class ShownLine {
 public:
  explicit ShownLine(const PreviewLine& line) : line_(line) {
    for (auto [name, held] : {std::pair{&line_.old_name, &old_},
                              {&line_.new_name, &new_},
                              {&line_.holder_name, &holder_},
                              {&line_.holder_old_name, &holder_old_},
                              {&line_.doubt, &doubt_},
                              {&line_.renamed_by, &renamed_by_}})
      if (!name->empty()) *name = *held = ShownName(*name);
    for (const std::string_view step : line.further) further_.push_back(ShownName(step));
    further_views_.assign(further_.begin(), further_.end());
    line_.further = further_views_;
  }
  ShownLine(const ShownLine&) = delete;
  ShownLine& operator=(const ShownLine&) = delete;
  const PreviewLine& line() const { return line_; }

 private:
  PreviewLine line_;
  std::string old_, new_, holder_, holder_old_, doubt_, renamed_by_;
  std::vector<std::string> further_;
  std::vector<std::string_view> further_views_;
};

// A listing of the working directory, with the serial of each entry.
struct Listing {
  NameTable names;
  std::vector<std::uint64_t> serials;
};

Listing ListFolder(const Folder& folder) {
  Listing listing;
  if (const std::int32_t error = ListDirectory(listing.names, &listing.serials))
    Fail("cannot read " + folder.shown + ": " + DescribeError(error));
  return listing;
}

std::vector<ListedEntry> Entries(const Listing& listing) {
  std::vector<ListedEntry> entries;
  entries.reserve(listing.names.size());
  for (std::size_t i = 0; i < listing.names.size(); ++i)
    entries.push_back({listing.names[i], listing.serials[i]});
  return entries;
}

// What the preview showed of the folder, and promised of each entry.
struct Previewed {
  Listing before;
  std::vector<std::string> held;  // the names of the entries that hold the records
  NameRules rules;                // the preview's, which the pass keeps to
  ListingCounts counts;
  std::vector<std::uint8_t> promises;  // Promise bits, by entry for now
};

// The preview, as nametidy-preview shows it.
Previewed ShowPreview(const Folder& folder) {
  Previewed shown;
  Say("Folder: " + ShellQuote(folder.path) + "\n\n");
  shown.before = ListFolder(folder);
  const bool folds_case = DirectoryFoldsCase(shown.before.names);
  shown.held = EntryHoldingState(folder);
  shown.rules = NameRules{folds_case ? FoldCase : nullptr,
                          folds_case ? SameName : nullptr,
                          kPlatformRenameRule,
                          kDotHides,
                          CodePageNumber(),
                          shown.held};
  const ListingStyle style{false, false, kDotHides};
  shown.promises.assign(shown.before.names.size(), 0);
  PreviewPass(shown.before.names, shown.rules, [&](const PreviewLine& line) {
    CountLine(line, kDotHides, shown.counts);
    if (line.outcome != PreviewLine::Outcome::kClean)
      shown.promises[line.entry] =
          (line.outcome == PreviewLine::Outcome::kRenamed ? kToRename : kToKeep) | kStill;
    Say(FormatLine(kListedNamesNeedShowing ? ShownLine(line).line() : line, style));
  });
  Say(FormatSummary(shown.counts));
  if (shown.counts.renamed > 0 && !DirectoryWritable())
    Say(ShellQuote(folder.path) + " is not writable: every rename listed would fail\n");
  return shown;
}

// Asks whether to make the pass the preview showed: nothing, to go on, or
// the status to end with.
std::optional<int> Confirm(const Request& request, const Folder& folder,
                           const ListingCounts& counts) {
  if (counts.renamed == 0) {
    Say("\nNothing to rename.\n");
    return 0;
  }
  if (!folder.stable)
    Say("\nThis file system keeps no lasting identity of entries: an undo will match each\n"
        "entry by its kind, size and modification time, unverified.\n");
  // Appended, not "\n" + ...: GCC 12 warns falsely of an overlap there.
  if (!request.yes && !Ask(std::string("\n").append(Question(counts.renamed)))) {
    Say("Nothing renamed.\n");
    return 1;
  }
  RequireFolderStill(folder, "nothing renamed");
  return std::nullopt;
}

// The folder as it is after the question, against the preview's listing.
struct Reconciled {
  Listing now;
  std::vector<ListingChange> changed;  // by others, while the question waited
  std::size_t still_promised = 0;      // the preview's entries to rename or keep still there
};

// Tells `changed`, with its names as people read them.
void TellChanges(const std::vector<ListingChange>& changed) {
  std::vector<std::string> shown_names;  // the names of `changed`, as people read them
  std::vector<ListingChange> shown = changed;
  if (kListedNamesNeedShowing) {
    shown_names.reserve(changed.size());
    for (ListingChange& change : shown)
      change.name = shown_names.emplace_back(ShownName(change.name));
  }
  Say(ChangesLine(DescribeChanges(shown)));
}

// The names of `changed` that no entry of `now` bears (a listing may hold a
// name twice, where names stand for others that the code page cannot
// spell), sorted.
std::vector<std::string_view> GoneNames(const std::vector<ListingChange>& changed,
                                        const NameTable& now) {
  std::vector<std::string_view> gone;
  if (changed.empty()) return gone;
  const NameIndex<NameTable> listed_now(now);
  for (const ListingChange& change : changed)
    if (change.kind == ListingChange::Kind::kGone &&
        listed_now.Find(change.name) == NameIndex<NameTable>::kNone)
      gone.push_back(change.name);
  std::sort(gone.begin(), gone.end());
  return gone;
}

// What others changed while the question waited is told, and the pass
// takes the folder as it is now: the preview's promises of entries gone
// are taken back, and the rest go by name (`listed`, the index of the
// preview's listing), on the first entry listed under each.
Reconciled Reconcile(const Folder& folder, Previewed& shown, const NameIndex<NameTable>& listed) {
  Reconciled reconciled;
  reconciled.now = ListFolder(folder);
  reconciled.changed = CompareListings(Entries(shown.before), Entries(reconciled.now));
  if (!reconciled.changed.empty()) TellChanges(reconciled.changed);
  const std::vector<std::string_view> gone = GoneNames(reconciled.changed, reconciled.now.names);
  const NameTable& names = shown.before.names;
  std::vector<std::uint8_t>& promises = shown.promises;
  for (std::uint32_t i = 0; i < names.size(); ++i) {
    if (promises[i] == 0) continue;
    if (std::binary_search(gone.begin(), gone.end(), names[i]))
      promises[i] &= static_cast<std::uint8_t>(~kStill);
    else
      ++reconciled.still_promised;
  }
  for (std::uint32_t i = 0; i < names.size(); ++i)
    if (const std::uint32_t first = listed.Find(names[i]); first != i) {
      promises[first] |= promises[i];
      promises[i] = 0;
    }
  return reconciled;
}

// What the pass did, and what became of its record.
struct PassOutcome {
  std::string record_path;
  PassReport report;
  std::size_t kept = 0;           // what the preview listed, is still there, and was not renamed
  std::int32_t record_error = 0;  // 0, or why the record could not be written
  bool stopped = false;           // the pass stopped renaming for that
  std::string lost;               // else what became of the record at its path, where not whole
};

// Makes the folder's next record and writes its head: Fail()s where it
// cannot, before anything is renamed.
std::string BeginRecord(const Folder& folder, FolderRecords& records, std::size_t listed,
                        RecordFile& file) {
  EntryBuffer head;
  const std::string recorded_path = RecordedPath(folder.path);
  head.Begin(Now(), listed, folder.stable, folder.identity, folder.marks, recorded_path);
  if (head.cut())
    Fail("the path of " + folder.shown + " is too long for the record (" +
         std::to_string(recorded_path.size()) + " bytes); nothing renamed");
  const std::string record_path = records.NextPass();
  if (const std::string problem = file.Create(record_path); !problem.empty())
    Fail(problem + "; nothing renamed");
  records.Keep();
  if (!file.Append(RecordPreamble(kRecordUnit)) || !file.Append(head.bytes()) || !file.Sync())
    Fail("cannot write " + record_path + ": " + DescribeError(file.error()) + "; nothing renamed");
  return record_path;
}

// The pass, made in this process by the pass's own loop, with every rename
// recorded as the platform makes it.
PassOutcome PassWithRecord(const Folder& folder, FolderRecords& records, Previewed& shown,
                           const NameIndex<NameTable>& listed, const Reconciled& reconciled) {
  PassOutcome outcome;
  RecordFile file;
  outcome.record_path = BeginRecord(folder, records, shown.before.names.size(), file);
  RecordSinkOf sink(file);
  Recorder recorder(sink, listed, shown.promises, reconciled.now.names.size(), shown.rules);
  RunPass(recorder);
  outcome.report = recorder.report();
  outcome.kept = reconciled.still_promised - outcome.report.promised_renamed;
  outcome.record_error = recorder.Finish(Now(), outcome.kept);
  outcome.stopped = outcome.record_error != 0 && recorder.stopped();
  // Whole, on the disk and where the undo looks for it?
  if (outcome.record_error == 0) outcome.lost = file.CheckAt(outcome.record_path);
  return outcome;
}

// Reports what the pass did, and where its record is: the program's status.
int Report(const PassOutcome& outcome, const Reconciled& reconciled) {
  const PassReport& report = outcome.report;
  const std::string& record_path = outcome.record_path;
  Say("\n");
  std::string closing = std::to_string(report.renamed) + " renamed";
  if (report.again > 0)
    closing += " (" + std::to_string(report.again) + " again, listed under the new name)";
  closing += ", " + std::to_string(outcome.kept) + " kept";
  if (!reconciled.changed.empty())
    closing += ", " + std::to_string(reconciled.changed.size()) + " changed by others";
  Say(closing + ".\n");
  const std::string renamed = std::to_string(report.renamed + report.again) + " renamed";
  if (outcome.stopped) {
    WriteText(stderr,
              "nametidy-here: the record " + record_path +
                  " could not be written: " + DescribeError(outcome.record_error) +
                  "; the pass stopped renaming there, and what is recorded can be undone\n");
    return 2;
  }
  if (outcome.record_error != 0) {
    std::fflush(stdout);
    WriteText(stderr, "nametidy-here: the record of this pass was lost: the end of " + record_path +
                          " could not be written to the disk (" +
                          DescribeError(outcome.record_error) + "); " + renamed +
                          ", which an undo may not find again\n");
    return 2;
  }
  // Not whole: the names cannot be put back, and that is said, not the way
  // back.
  if (!outcome.lost.empty()) {
    std::fflush(stdout);
    WriteText(stderr, "nametidy-here: the record of this pass was lost: " + record_path + " " +
                          outcome.lost + "; " + renamed + ", which no undo can put back\n");
    return 2;
  }
  if (report.renamed + report.again == 0) {
    Say("Recorded in " + record_path + "; nothing was renamed.\n");
    return report.failed == 0 ? 0 : 2;
  }
  Say("Recorded in " + record_path + "; nametidy-here --undo puts the names back.\n");
  if (report.failed == 0) return 0;
  return report.renamed + report.again == 0 ? 2 : 3;
}

}  // namespace

int Tidy(const Request& request) {
  const Folder folder = OpenFolder(request.folder);
  FolderRecords records;
  const bool preview_only = request.mode == Request::Mode::kPreview;
  if (!preview_only) OpenRecords(records, folder);
  Previewed shown = ShowPreview(folder);
  if (preview_only) return 0;
  if (const std::optional<int> status = Confirm(request, folder, shown.counts)) return *status;
  const NameIndex<NameTable> listed(shown.before.names);
  const Reconciled reconciled = Reconcile(folder, shown, listed);
  return Report(PassWithRecord(folder, records, shown, listed, reconciled), reconciled);
}
