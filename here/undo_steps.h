// SPDX-License-Identifier: MIT
// The steps of the undo of one pass, which the undo of a folder's last pass
// and the undo of a run of a tree share: the pass's plan, shown, and the
// renames back made, each recorded.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "here.h"
#include "here_records.h"
#include "open_folder.h"
#include "progress.h"
#include "record.h"
#include "undo.h"

// The pass an undo puts back: the folder's last with renames left to
// restore, and what was found of the others on the way.
struct Picked {
  std::vector<std::string> paths;  // the folder's records
  std::string path;                // of the pass picked; empty where none is
  PassRecord pass;
  std::vector<UndoStep> steps;
  std::vector<std::string> copied;  // the folders this one is a copy of
  Others others;
  bool folder_unverified = false, any_of_this_folder = false;
};

// The steps that undo `pass`, a pass of this folder (entered), with its
// record at `path` settled first (an undo cut short is told by the entry);
// `folds_case` is -1 until the folder is asked, then 1 or 0.
std::vector<UndoStep> PlanPass(const std::string& path, PassRecord& pass, const Folder& folder,
                               bool folder_unverified, int& folds_case);

// The plan's counts.
struct Plan {
  std::size_t planned = 0, unverified = 0, refused = 0;
};

// Shows each step of the plan: the rename back, or why not (only counts
// them, without `show`).
Plan ShowPlan(const Picked& picked, bool show = true);

// Makes the renames back that the plan holds, each recorded in the record
// of the pass picked and counted on `progress` (none where null), until
// one cannot be recorded or the user asks to stop (StopAsked).
Applied Apply(const Picked& picked, const Plan& plan, ProgressLine* progress = nullptr);
