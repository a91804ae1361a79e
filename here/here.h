// SPDX-License-Identifier: MIT
// nametidy-here: what the Explorer verb "Tidy names..." runs on a folder. It
// shows the preview, asks, and on yes runs nametidy there, shows what was
// renamed and what was kept, and logs the renames. The parts that decide
// are here, as pure functions; here_main.cc holds the Windows calls.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The folder given as the one argument of a command line split the way the
// C runtime splits it, mended where the split went wrong: Explorer passes a
// drive root as "E:\", which splits as E:" (the backslash escapes the
// quote), and a folder that ends in a backslash likewise.
std::u16string MendFolderArgument(std::u16string argument);

// Whether `answer`, one line of standard input (with or without its CR LF),
// says yes: "y" or "yes" in any case. Anything else says no.
bool SaysYes(std::string_view answer);

// One rename that the preview promised, old name to new.
struct Promise {
  std::string old_name, new_name;
};

// The renames that --null records promise, in order; "kept", "again" and
// "doubt" records are passed over.
std::vector<Promise> PromisedRenames(std::string_view records);

// The question asked before a pass of `count` renames.
std::string Question(std::size_t count);

// One line of the log of renames: the time, the folder, the old name and
// the new name, separated by tabs, and a newline. Windows names hold no
// tab or newline, and the pass renames no name that holds one.
std::string LogLine(std::string_view time, std::string_view folder, std::string_view old_name,
                    std::string_view new_name);
