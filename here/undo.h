// SPDX-License-Identifier: MIT
// nametidy-here --undo: the pick of the folder's last pass with renames
// left to put back, the plan of the renames back, shown and asked, and the
// renames back made, each recorded.
#pragma once

#include "command_line.h"

// Undoes the last pass of the folder `request` names: the program's status.
int Undo(const Request& request);
