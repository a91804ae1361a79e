// SPDX-License-Identifier: MIT
// The fields and records of nametidy-preview --null output.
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

// A record of --null output: its three fields.
struct Record {
  std::string kind, from, to;
};

// The whole records of `out`, in order; fields left over are left out.
inline std::vector<Record> NulRecords(const std::string& out) {
  const std::vector<std::string> fields = NulFields(out);
  std::vector<Record> records;
  for (std::size_t i = 0; i + 2 < fields.size(); i += 3)
    records.push_back({fields[i], fields[i + 1], fields[i + 2]});
  return records;
}
