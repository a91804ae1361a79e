// SPDX-License-Identifier: MIT
// nametidy-here --recursive: a whole tree as one run. Every folder of the
// tree is previewed, deepest first, with the tree's totals, and one
// question asked; on yes each folder with work is passed at its turn, found
// again by its path and known by its identity, and left as it is where its
// listing changed while the question waited. Each pass is recorded as a
// pass of one folder is, and the passes are tied into one run, whose record
// is kept in the state folder's "runs" folder (run_record.h).
#pragma once

#include "command_line.h"

// Tidies (or only previews) the tree of the folder `request` names: the
// program's status (0 all done; 1 answered no; 2 nothing asked could be
// done; 3 done in part, each folder not done named).
int TidyTree(const Request& request);

// The records of runs, in the user's state folder (made where missing,
// `make`); Fail()s where they cannot be opened.
class FolderRecords;
void OpenRuns(FolderRecords& runs, bool make);
