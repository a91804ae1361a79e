// SPDX-License-Identifier: MIT
// The fields of nametidy-preview --null output.
#pragma once

#include <string>
#include <vector>

// The NUL-terminated fields of `out`, in order; bytes after the last NUL
// are left out.
inline std::vector<std::string> NulFields(const std::string& out) {
  std::vector<std::string> fields;
  for (std::size_t at = 0; at < out.size();) {
    const std::size_t end = out.find('\0', at);
    if (end == std::string::npos) break;
    fields.push_back(out.substr(at, end - at));
    at = end + 1;
  }
  return fields;
}
