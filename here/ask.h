// SPDX-License-Identifier: MIT
// The questions nametidy-here asks on standard output, and the answers it
// reads from standard input.
#pragma once

#include <string>

// One line of standard input, with its line end; empty at the end of input.
std::string ReadAnswer();

// Asks `question` on standard output and reads the answer: the end of
// input, or anything but y or yes, answers no.
bool Ask(const std::string& question);
