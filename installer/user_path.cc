// SPDX-License-Identifier: MIT
#include "user_path.h"

#include <vector>

namespace {

// The result is a view into the caller's text, which has to outlive it. One character always
// stays, so "\" is kept whole, while "C:\" becomes "C:" on both sides of a comparison.
std::u16string_view WithoutTrailingBackslashes(std::u16string_view folder) {
  while (folder.size() > 1 && folder.back() == u'\\') folder.remove_suffix(1);
  return folder;
}

// The entries of `path`, empty ones included.
std::vector<std::u16string_view> Entries(std::u16string_view path) {
  // "A;;B" gives "A", "" and "B", "A;" gives "A" and "", and an empty path gives one empty entry.
  // Joining the entries with ';' restores the path exactly.
  std::vector<std::u16string_view> entries;
  for (std::size_t at = 0;;) {
    const std::size_t end = path.find(u';', at);
    entries.push_back(path.substr(at, end == std::u16string_view::npos ? end : end - at));
    if (end == std::u16string_view::npos) return entries;
    at = end + 1;
  }
}

// Whether `entry` of a PATH names the folder `expanded_folder` (expanded
// and without trailing backslashes).
bool NamesFolder(std::u16string_view entry, std::u16string_view expanded_folder, ExpandEntry expand,
                 SameFolder same) {
  // An empty entry matches nothing, not even an empty folder, so removal keeps it.
  if (entry.empty()) return false;
  const std::u16string expanded_entry = expand(entry);
  return same(WithoutTrailingBackslashes(expanded_entry), expanded_folder);
}

}  // namespace

std::u16string WithFolder(std::u16string_view path, std::u16string_view folder, ExpandEntry expand,
                          SameFolder same) {
  const std::u16string expanded = expand(folder);
  const std::u16string_view wanted = WithoutTrailingBackslashes(expanded);
  for (const std::u16string_view entry : Entries(path))
    if (NamesFolder(entry, wanted, expand, same)) return std::u16string(path);
  std::u16string added(path);
  // "C:\Other;" already ends in a separator; a second one would leave an empty entry before the
  // folder.
  if (!added.empty() && added.back() != u';') added += u';';
  return added.append(folder);
}

std::u16string WithoutFolder(std::u16string_view path, std::u16string_view folder,
                             ExpandEntry expand, SameFolder same) {
  const std::u16string expanded = expand(folder);
  const std::u16string_view wanted = WithoutTrailingBackslashes(expanded);
  std::u16string kept;
  // A flag, because kept.empty() can't tell "nothing kept yet" from "an empty entry kept": ";A"
  // would lose its leading ';'.
  bool first = true;
  for (const std::u16string_view entry : Entries(path)) {
    if (NamesFolder(entry, wanted, expand, same)) continue;
    if (!first) kept += u';';
    kept.append(entry);
    first = false;
  }
  return kept;
}
