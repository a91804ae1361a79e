// SPDX-License-Identifier: MIT
// The preview's lines as the tests read them: each owning its names.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "preview.h"

struct Line {
  PreviewLine::Outcome outcome;
  std::string old_name, new_name;
  std::vector<std::string> further;
  std::string doubt;
  bool warned() const { return !further.empty() || !doubt.empty(); }
};

// The lines of the preview of `listed`, in a directory that folds names by
// `fold`.
inline std::vector<Line> Preview(const std::vector<std::string>& listed, NameFold fold = nullptr) {
  NameTable names;
  for (const std::string& name : listed) names.Add(name);
  std::vector<Line> lines;
  PreviewPass(names, {.fold = fold}, [&](const PreviewLine& line) {
    lines.push_back({line.outcome,
                     std::string(line.old_name),
                     std::string(line.new_name),
                     {line.further.begin(), line.further.end()},
                     std::string(line.doubt)});
  });
  return lines;
}

// Names with a to z raised: a directory that ignores the case of ASCII.
inline std::string AsciiUpper(std::string_view name) {
  std::string upper(name);
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 0x20);
  return upper;
}
