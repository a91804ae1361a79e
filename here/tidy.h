// SPDX-License-Identifier: MIT
// nametidy-here's tidy: the preview of the folder, the question, the
// listings of before and after it reconciled, the pass with its record,
// and the report of what it did.
#pragma once

#include "command_line.h"

// Tidies the folder `request` names (or only previews it, for --preview):
// the program's status.
int Tidy(const Request& request);
