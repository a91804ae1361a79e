// SPDX-License-Identifier: MIT
// nametidy-here --undo --recursive and --history --recursive: the runs of
// a tree (tidy_tree.h), undone and listed.
//
// The undo puts back the last run that has names left to put back in the
// folder's tree, the folder and every folder under it as they stand now,
// each known by its identity: of that run, the passes of the folders in
// the tree. Where the folder's own last pass made alone came later, that
// pass is undone instead (as --undo alone undoes it), and where no run has
// names left there, --undo alone does what it does. So:
// - for the top folder of a run, the whole run;
// - for a folder under a run's top, the part of the run in its tree; the
//   rest is undone later from the top;
// - for a run undone in part already, what is left of it, each folder's
//   pass undone as far as it is not yet, and those undone already told so;
// - a second undo, the run before.
// It goes top folder first, so that each folder stands again at the path
// it had when it was passed; each is found at its turn by the names its
// folders bear by then and known by its identity, and each rename back is
// the checked, no-replace undo of one pass. One preview, one question.
#pragma once

#include "command_line.h"

// Undoes the last run in the tree of the folder `request` names: the
// program's status (as --undo's: 0, 1, 2, 3).
int UndoTree(const Request& request);

// Lists the runs with passes in the tree of the folder `request` names,
// each with its folders and their counts: the status.
int HistoryTree(const Request& request);
