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
#include "folder_pass.h"
#include "here.h"
#include "here_names.h"
#include "here_records.h"
#include "home_guard.h"
#include "listing.h"
#include "open_folder.h"
#include "paged_preview.h"
#include "preview.h"
#include "progress.h"
#include "quoting.h"
#include "record.h"
#include "record_store.h"
#include "recorder.h"
#include "rename_pass.h"
#include "state_files.h"
#include "stop.h"
#include "system_error.h"
#include "tidy_tree.h"

namespace {

// Asks whether to make the pass the preview showed: nothing, to go on, or
// the status to end with.
std::optional<int> Confirm(const Request& request, const Folder& folder,
                           const ListingCounts& counts, const std::string& warning) {
  if (counts.renamed == 0) {
    Say("\nNothing to rename.\n");
    return 0;
  }
  Say(warning);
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
  if (outcome.stopped_at_asking) closing += "; stopped as asked";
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
  if (outcome.stopped_at_asking) {
    Say(report.renamed + report.again == 0
            ? "Stopped before the first rename; nothing was renamed.\n"
            : "Stopped after the rename in hand, recorded in " + record_path +
                  "; nametidy-here --undo puts the names back.\n");
    return kStoppedStatus;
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
  if (request.recursive) return TidyTree(request);
  const Folder folder = OpenFolder(request.folder);
  FolderRecords records;
  const bool preview_only = request.mode == Request::Mode::kPreview;
  const HomeStand stand = preview_only ? HomeStand::kApart : StandOf(folder);
  if (request.yes) RefuseYesAtHome(stand, folder);
  if (!preview_only) OpenRecords(records, folder);
  std::string text = "Folder: " + ShellQuote(folder.path) + "\n\n";
  Previewed shown = PreviewFolder(folder, StateHolders(), &text, !request.quiet);
  SayPreview(text);
  if (preview_only) return 0;
  const std::string warning =
      stand == HomeStand::kApart ? std::string() : HomeWarning(stand, folder, shown.hidden, false);
  if (const std::optional<int> status = Confirm(request, folder, shown.counts, warning))
    return *status;
  const NameIndex<NameTable> listed(shown.before.names);
  const Reconciled reconciled = Reconcile(folder, shown, listed);
  CatchStop();
  PassOutcome outcome;
  {
    ProgressLine progress(1, "renamed");
    outcome = PassWithRecord(folder, records, shown, listed, reconciled, {}, &progress);
  }
  ReleaseStop();
  return Report(outcome, reconciled);
}
