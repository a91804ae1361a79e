// SPDX-License-Identifier: MIT
// What a pass of nametidy would do in a directory, worked out without
// renaming anything.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "name_table.h"
#include "windows_names.h"

// The most bytes of a name that the pass's search can yield at all: on
// Windows, cFileName holds MAX_PATH bytes with the terminating NUL.
inline constexpr std::size_t kSearchableLength = 259;

// How the directory compares names: a function that maps each name to a
// key, equal for names that are one, or null where only equal bytes are;
// and, where the key alone does not decide, a function that tells whether
// two names with equal keys are one.
using NameFold = std::string (*)(std::string_view name);
using NameSame = bool (*)(std::string_view a, std::string_view b);

// What the platform makes of a rename before it looks for the new name:
// a refusal, and the name that it would store.
struct RenameVerdict {
  RenameFault refused;
  std::string_view stored;  // the cleaned name, or the start of it
};
using RenameRule = RenameVerdict (*)(std::string_view old_name, std::string_view cleaned);

// How the directory and the platform under it treat names.
struct NameRules {
  // Names are one where `fold` makes them equal and `same` (if not null)
  // agrees; where `fold` is null, where they are equal.
  NameFold fold = nullptr;
  NameSame same = nullptr;
  // Null: every rename is tried as asked, onto the cleaned name.
  RenameRule rename = nullptr;
  // Whether a name that begins with a dot is hidden (POSIX; on Windows,
  // hidden is an attribute).
  bool dot_hides = false;
  // The number of the code page of the pass's byte-string calls, where
  // some names have no exact form in it (Windows); else 0.
  unsigned code_page = 0;
  // Names the pass keeps, whatever the cleaning makes of them (the entries
  // that hold nametidy-here's records, for its own pass), compared as the
  // directory compares names (`fold`).
  std::span<const std::string> held = {};
};

// What the pass would do to one entry.
struct PreviewLine {
  enum class Outcome { kRenamed, kKept, kClean };
  // Why a kept entry keeps its name.
  enum class Kept {
    kTaken,         // an entry bears the new name
    kRefused,       // the platform refuses the rename: `refused` says why
    kTooLong,       // longer than the 255 bytes the pass holds of a name
    kUnsearchable,  // too long for the pass's search to yield at all
    kNoExactForm,   // the code page has no exact form for the name: the
                    // pass's search yields a look-alike, which names no
                    // entry or another (`holder_name`, which the visit
                    // renames to `new_name`)
    kHeld,          // NameRules::held
  };
  Outcome outcome;
  std::uint32_t entry = 0;  // the entry's index in the names previewed
  Kept kept = Kept::kTaken;
  RenameFault refused;
  std::string_view old_name;
  std::string_view new_name;  // the name it would bear: cleaned, as stored
  // Kept as taken: the name of the entry that bears the new name, as that
  // entry bears it (its case may differ), and, where it took that name by a
  // rename earlier in the pass, its name before.
  std::string_view holder_name;
  std::string_view holder_old_name;
  // Where the search lists the entry again after a rename (renamed, or
  // kept but may be renamed after all): the names further visits may give
  // it, one a visit, each cleaned from the last; empty where the new name is
  // clean or none of them can be had.
  std::span<const std::string_view> further;
  // Where another entry's further visit may change this outcome (a rename
  // kept instead, a kept entry renamed after all): that entry's name as
  // listed; else empty.
  std::string_view doubt;
  // Kept as having no exact form: its own name, as UTF-8 (`old_name` is the
  // look-alike the pass's search yields).
  std::string_view own_name;
  // Renamed by the visit of another entry, whose look-alike name is this
  // entry's name: that entry's own name; else empty.
  std::string_view renamed_by;
  unsigned code_page = 0;  // as in NameRules, for kNoExactForm
};

// Works out, one visit per entry, what the pass would do to each entry of
// `names` but "." and "..", in order, and hands each outcome to `visit`
// (its views last until the call returns). An entry is clean if cleaning
// leaves its name as it is. Else it is kept if its name is too long for the
// pass, if the platform refuses the rename, or if an entry bears the name
// it would store at that moment, counting the renames before it; and
// renamed if not. "." and ".." count as entries that bear their names.
// Every outcome is worked out, and what further visits of renamed entries
// may change (doubt.h), before the first is handed on.
void PreviewPass(const NameTable& names, const NameRules& rules,
                 const std::function<void(const PreviewLine&)>& visit);

// Why a kept entry keeps its name, in words, as its line shows it within
// parentheses: "song.mp3 exists", "aux.txt is a device name on Windows".
std::string KeptReason(const PreviewLine& line);

// Which bytes of `old_name` the cleaning removes (true) to give `new_name`.
std::vector<bool> RemovedBytes(std::string_view old_name, std::string_view new_name);
