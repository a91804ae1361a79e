// SPDX-License-Identifier: MIT
// The wait for Enter before a window of the program's own closes.
#pragma once

// Asks on standard output for Enter, and waits for it (or for the end of
// input). Only where the programs run in a window of their own (Windows:
// OwnsConsoleAlone), or where nametidy-here's --wait asks.
void WaitForEnter();
