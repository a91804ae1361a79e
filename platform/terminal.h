// SPDX-License-Identifier: MIT
// What nametidy-here asks of the terminal it may run on: whether standard
// error is one (the progress line), and how many rows standard output's
// has (the pager).
#pragma once

// Whether standard error is a terminal (on Windows a console).
bool ErrorIsTerminal();

// The rows of the terminal that standard output is, or 0 where it is none
// or does not say.
int OutputRows();
