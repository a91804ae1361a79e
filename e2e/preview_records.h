// SPDX-License-Identifier: MIT
// Reading nametidy-preview's output back, for the end-to-end tests.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

// The lines of `text`, without their ends.
inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The records of --null output: each three NUL-terminated fields.
struct Record {
  std::string kind, from, to;
};

inline std::vector<Record> Records(const std::string& out) {
  std::vector<std::string> fields;
  for (std::size_t at = 0; at < out.size();) {
    const std::size_t end = out.find('\0', at);
    if (end == std::string::npos) break;
    fields.push_back(out.substr(at, end - at));
    at = end + 1;
  }
  std::vector<Record> records;
  for (std::size_t i = 0; i + 2 < fields.size(); i += 3)
    records.push_back({fields[i], fields[i + 1], fields[i + 2]});
  EXPECT_EQ(fields.size() % 3, 0u);
  return records;
}
