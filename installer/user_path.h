// SPDX-License-Identifier: MIT
// The user's PATH, as the installer edits it: one entry added exactly once,
// and that entry removed again, the rest kept as it stands. Pure functions
// on the value, of any length; path_main.cc reads and writes the registry.
#pragma once

#include <string>
#include <string_view>

// Expands %VARIABLES% in an entry (ExpandEnvironmentStrings on Windows).
using ExpandEntry = std::u16string (*)(std::u16string_view entry);
// Whether two expanded folders are one (without regard to case, on
// Windows: CompareStringOrdinal with ignore-case).
using SameFolder = bool (*)(std::u16string_view a, std::u16string_view b);

// An entry names `folder` where both, expanded and without their trailing
// backslashes, are the same folder.

// `path` with `folder` appended as an entry of its own, unless an entry
// names it already: then `path` as it is.
std::u16string WithFolder(std::u16string_view path, std::u16string_view folder, ExpandEntry expand,
                          SameFolder same);

// `path` without the entries that name `folder`, each with one ';' next to
// it; every other entry, empty ones too, stays as it was, in its place.
std::u16string WithoutFolder(std::u16string_view path, std::u16string_view folder,
                             ExpandEntry expand, SameFolder same);
