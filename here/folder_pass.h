// SPDX-License-Identifier: MIT
// The steps of one folder's pass that a tidy of one folder and a run of a
// tree share: the folder's listing, its preview (the names it promises to
// rename or keep), the listing after the question reconciled with it, and
// the pass made with its record.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "here.h"
#include "home_guard.h"
#include "listing.h"
#include "name_table.h"
#include "open_folder.h"
#include "preview.h"
#include "probe_table.h"
#include "recorder.h"
#include "state_files.h"

// A folder on the way to the user's state folder (or where a link on the
// way leads), and the name, as the pass lists it, of its entry that leads
// there: renamed, that entry would take the records with it, and the undo
// would find none. Looked up once; the path as given is walked, whose links
// are entries too, and where each of its levels leads, every link followed.
struct StateHolder {
  EntryIdentity above;
  std::string name;
};
std::vector<StateHolder> StateHolders();

// The names of the entries of `folder` that hold the state folder.
std::vector<std::string> EntryHoldingState(const Folder& folder,
                                           const std::vector<StateHolder>& holders);

// A listing of the working directory, with the serial of each entry.
struct Listing {
  NameTable names;
  std::vector<std::uint64_t> serials;
};

// The working directory's listing, `folder`'s: Fail()s where it cannot be read.
Listing ListFolder(const Folder& folder);

// The entries of `listing`, as CompareListings and DigestOfListing take them.
std::vector<ListedEntry> Entries(const Listing& listing);

// What the preview showed of the folder, and promised of each entry.
struct Previewed {
  Listing before;
  std::vector<std::string> held;  // the names of the entries that hold the records
  NameRules rules;                // the preview's, which the pass keeps to
  ListingCounts counts;
  std::vector<std::uint8_t> promises;  // Promise bits, by entry for now
  HiddenRenames hidden;                // the hidden entries it renames, as shown
};

// The preview of the folder entered, `folder`, as nametidy-preview lists
// it, its lines (without `lines`, none) and counts appended to `text`
// (none where null).
Previewed PreviewFolder(const Folder& folder, const std::vector<StateHolder>& holders,
                        std::string* text, bool lines = true);

// The folder as it is after the question, against the preview's listing.
struct Reconciled {
  Listing now;
  std::vector<ListingChange> changed;  // by others, while the question waited
  std::size_t still_promised = 0;      // the preview's entries to rename or keep still there
};

// What others changed while the question waited is told, and the pass
// takes the folder as it is now: the preview's promises of entries gone
// are taken back, and the rest go by name (`listed`, the index of the
// preview's listing), on the first entry listed under each.
Reconciled Reconcile(const Folder& folder, Previewed& shown, const NameIndex<NameTable>& listed);

// What the pass did, and what became of its record.
struct PassOutcome {
  std::string record_path;
  PassReport report;
  std::size_t kept = 0;            // what the preview listed, is still there, and was not renamed
  std::int32_t record_error = 0;   // 0, or why the record could not be written
  bool stopped = false;            // the pass stopped renaming for that
  bool stopped_at_asking = false;  // the user asked the pass to stop, and it did
  std::string lost;                // else what became of the record at its path, where not whole
};

// The run a pass is one of: its id (0: none), and what is done once the
// pass's record is begun, before its first rename, with the record's path
// (the run's record names it there).
struct RunTie {
  std::uint64_t id = 0;
  std::function<void(const std::string& record_path)> begun;
};

// The pass, made in this process by the pass's own loop, with every rename
// recorded as the platform makes it, and counted on `progress` (none where
// null); stopped before its next rename where the user asks (StopAsked).
PassOutcome PassWithRecord(const Folder& folder, FolderRecords& records, Previewed& shown,
                           const NameIndex<NameTable>& listed, const Reconciled& reconciled,
                           const RunTie& run = {}, ProgressLine* progress = nullptr);
