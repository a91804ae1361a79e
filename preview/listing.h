// SPDX-License-Identifier: MIT
// What nametidy-preview prints: the line or record of each entry, the
// summary, and when to colour. Pure functions, so that the program only
// reads its arguments and wires the listing to its output.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "preview.h"

// How the listing is written.
struct ListingStyle {
  bool null = false;       // NUL-terminated records for scripts, not lines
  bool colour = false;     // highlight what the cleaning changes
  bool dot_hides = false;  // a name that begins with a dot is hidden (POSIX)
};

// The counts that end a listing.
struct ListingCounts {
  std::size_t renamed = 0, kept = 0, clean = 0;
  std::size_t doubtful = 0;  // lines a further visit of a renamed entry may change
  std::size_t become_hidden = 0, hidden_renamed = 0;  // where a dot hides
};

// Adds `line` to `counts`.
void CountLine(const PreviewLine& line, bool dot_hides, ListingCounts& counts);

// What the listing shows of `line`: nothing for a clean entry; else one
// line ending in a newline, or, with `style.null`, its NUL-terminated
// records of three fields: rename or kept, the old name and the new name;
// for each name a further visit may give, again, the name before and that
// name; and where another entry's further visit may change the outcome,
// doubt, the old name and that entry's name.
std::string FormatLine(const PreviewLine& line, const ListingStyle& style);

// The summary line, with its newline: "3 would be renamed, 1 kept, 2
// already clean", how many lines further visits may change, and what a
// hidden name would mean.
std::string FormatSummary(const ListingCounts& counts);

// The totals of a tree's listings, which nametidy-preview --recursive and
// nametidy-here --recursive end with.
struct TreeTotals {
  std::size_t folders = 0, with_work = 0;  // with work: a line to show, renamed or kept
  std::size_t renamed = 0, kept = 0;
  std::size_t warnings = 0;  // the notes of lines that may turn out otherwise or hide
  std::size_t unread = 0;    // folders that could not be read
};

// Adds a folder's counts to `totals`.
void AddToTotals(const ListingCounts& counts, TreeTotals& totals);

// "Tree: 3 of 12 folders with work: 40 would be renamed, 3 kept; 2 warnings;
// 1 folder could not be read", with its newline.
std::string FormatTreeTotals(const TreeTotals& totals);

// The heading of the listing of `dir` among several, as ls heads them:
// "dir:" on a line, after an empty line but for the first; with `null`, a
// record of three fields: dir, the directory as given, and nothing.
std::string FormatHeading(std::string_view dir, bool first, bool null);

// Which bytes of `old_name` change on the way to `new_name`: those the
// cleaning removes and the underscores that become spaces.
std::vector<bool> ChangedBytes(std::string_view old_name, std::string_view new_name);

// When to colour: --color=auto, always or never.
enum class ColourWhen { kAuto, kAlways, kNever };

// Whether to colour: never for --null; with auto, on a terminal that takes
// colour, unless TERM is "dumb" or NO_COLOR is set and not empty (`term` and
// `no_color` are the variables' values, null where unset).
bool UseColour(ColourWhen when, bool colour_terminal, const char* term, const char* no_color,
               bool null);

// Whether to wait for Enter before ending: where the program owns its
// console alone (started by a double-click in Explorer, whose window would
// close at once) and writes its listing there, unless a script or a job
// asked for --check, --quiet or --null: those must never wait.
constexpr bool WaitsForEnter(bool owns_console_alone, bool output_is_console, bool check,
                             bool quiet, bool null) {
  return owns_console_alone && output_is_console && !check && !quiet && !null;
}
