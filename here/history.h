// SPDX-License-Identifier: MIT
// nametidy-here --history and --forget: the recorded passes of a folder,
// or of every folder, listed; and a folder's records deleted, once asked.
#pragma once

#include "command_line.h"

// Lists the passes recorded for the folder `request` names: the status.
int History(const Request& request);

// Lists every folder that has records, with the path its last record
// names, its passes, whether the folder at that path now is it, and where
// its records are kept: the status.
int HistoryOfAll();

// Deletes the records of the passes of the folder `request` names, once
// asked: the status.
int Forget(const Request& request);
