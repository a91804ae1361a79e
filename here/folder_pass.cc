// SPDX-License-Identifier: MIT
#include "folder_pass.h"

#include <algorithm>
#include <string_view>

#include "cli.h"
#include "folder.h"
#include "folder_listing.h"
#include "here_names.h"
#include "quoting.h"
#include "record.h"
#include "record_store.h"
#include "rename_pass.h"
#include "system_error.h"

namespace {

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

// Makes the folder's next record and writes its head: Fail()s where it
// cannot, before anything is renamed.
std::string BeginRecord(const Folder& folder, FolderRecords& records, std::size_t listed,
                        RecordFile& file, std::uint64_t run) {
  EntryBuffer head;
  const std::string recorded_path = RecordedPath(folder.path);
  head.Begin(Now(), listed, folder.stable, folder.identity, folder.marks, recorded_path, run);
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

}  // namespace

std::vector<StateHolder> StateHolders() {
  std::vector<StateHolder> holders;
  const std::string state = UserStateFolder();
  if (state.empty()) return holders;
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
      const std::size_t end = path.find(kPathSeparator, at + 1);
      const std::string name =
          ListedName(path.substr(at + 1, end == std::string::npos ? end : end - at - 1));
      if (!name.empty()) holders.push_back({IdentifyFolderAt(above), name});
    }
  }
  return holders;
}

std::vector<std::string> EntryHoldingState(const Folder& folder,
                                           const std::vector<StateHolder>& holders) {
  std::vector<std::string> held;
  for (const StateHolder& holder : holders)
    if (SameFolder(holder.above, folder.identity, kRecordUnit) &&
        std::find(held.begin(), held.end(), holder.name) == held.end())
      held.push_back(holder.name);
  return held;
}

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

Previewed PreviewFolder(const Folder& folder, const std::vector<StateHolder>& holders,
                        std::string* text, bool lines) {
  Previewed shown;
  shown.before = ListFolder(folder);
  const bool folds_case = DirectoryFoldsCase(shown.before.names);
  shown.held = EntryHoldingState(folder, holders);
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
    if (line.outcome == PreviewLine::Outcome::kRenamed && line.old_name.starts_with('.'))
      shown.hidden.Add(ShownName(line.old_name));
    if (text && lines)
      *text += FormatLine(kListedNamesNeedShowing ? ShownLine(line).line() : line, style);
  });
  if (text) *text += FormatSummary(shown.counts);
  if (text && shown.counts.renamed > 0 && !DirectoryWritable())
    *text += ShellQuote(folder.path) + " is not writable: every rename listed would fail\n";
  return shown;
}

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

PassOutcome PassWithRecord(const Folder& folder, FolderRecords& records, Previewed& shown,
                           const NameIndex<NameTable>& listed, const Reconciled& reconciled,
                           const RunTie& run, ProgressLine* progress) {
  PassOutcome outcome;
  RecordFile file;
  outcome.record_path = BeginRecord(folder, records, shown.before.names.size(), file, run.id);
  if (run.begun) run.begun(outcome.record_path);
  RecordSinkOf sink(file);
  Recorder recorder(sink, listed, shown.promises, reconciled.now.names.size(), shown.rules);
  recorder.ShowProgress(progress);
  RunPass(recorder);
  outcome.report = recorder.report();
  outcome.kept = reconciled.still_promised - outcome.report.promised_renamed;
  outcome.record_error = recorder.Finish(Now(), outcome.kept);
  outcome.stopped = outcome.record_error != 0 && recorder.stopped();
  outcome.stopped_at_asking = recorder.stopped_at_asking();
  // Whole, on the disk and where the undo looks for it?
  if (outcome.record_error == 0) outcome.lost = file.CheckAt(outcome.record_path);
  return outcome;
}
