// SPDX-License-Identifier: MIT
// nametidy-here --undo: the pick of the folder's last pass with renames
// left to put back, the plan of the renames back, shown and asked, and the
// renames back made, each recorded.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "command_line.h"

// Undoes the last pass of the folder `request` names: the program's status.
int Undo(const Request& request);

// What the renames back of an undo came to.
struct Applied {
  std::size_t restored = 0, failed = 0;
  std::string stopped;                    // why the undo stopped before its end
  std::vector<std::size_t> renamed_back;  // the renames restored, by index in their pass
  bool asked = false;                     // the user asked it to stop, and it did
};

// Says what the undo put back, and why it stopped where it did: the
// program's status (0 all restored; 2 nothing restored, by a Failure where
// it stopped; 3 restored in part; 130 stopped as the user asked).
int ReportUndo(const Applied& applied);
