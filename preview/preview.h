// SPDX-License-Identifier: MIT
// What a pass of nametidy would do in a directory, worked out without
// renaming anything, and how to show names on a terminal.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// What the pass would do to one entry.
struct PreviewLine {
  enum class Outcome { kRenamed, kKept, kClean };
  Outcome outcome;
  std::string old_name;
  std::string new_name;  // the cleaned name
};

// What the pass would do to each of `names`, the directory's entries in the
// order the search yields them ("." and ".." left out), one visit each: an
// entry is renamed if its cleaned name differs and is free at that moment,
// counting the renames before it, and kept if the name is taken.
std::vector<PreviewLine> PreviewPass(const std::vector<std::string>& names);

// Which bytes of `old_name` the cleaning removes (true) to give `new_name`.
std::vector<bool> RemovedBytes(std::string_view old_name, std::string_view new_name);

// `name` as it can be shown on a terminal: printable ASCII and valid UTF-8
// as they are; a backslash, control bytes, bytes of invalid UTF-8 and the
// Unicode controls that reorder text shown as backslash escapes (\n, \t,
// \\, \ooo), as `ls --quoting-style=escape` does. Bytes marked in
// `highlight` (if not empty) are wrapped in the terminal's colour for
// removed text.
std::string ShowName(std::string_view name, const std::vector<bool>& highlight = {});
