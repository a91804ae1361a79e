// SPDX-License-Identifier: MIT
// A directory's listing as the preview and nametidy-here hold it: every
// name, in the order the search yields them, with little memory a name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The names of a directory's entries in the order its search yields them,
// each held once: back to back in blocks that never move, with a 5-byte
// index entry per name.
class NameTable {
 public:
  // Appends `name`, cut to 255 bytes as the pass cuts it. A longer name
  // (Windows has them) is also kept whole, aside.
  void Add(std::string_view name);
  // Appends an entry whose name the code page of the pass's byte-string
  // calls has no exact form for: `listed`, the look-alike their search
  // yields for it, and `shown`, its name as UTF-8.
  void AddWithoutExactForm(std::string_view listed, std::string_view shown);
  // The whole of name `i` as listed, where it is longer than the pass
  // holds; else empty.
  std::string_view LongName(std::size_t i) const;
  // Entry `i`'s own name as UTF-8, where the code page has no exact form
  // for it; else empty.
  std::string_view WithoutExactForm(std::size_t i) const;
  std::string_view operator[](std::size_t i) const {
    return {&blocks_[positions_[i] >> kBlockBits][positions_[i] & (kBlockSize - 1)], lengths_[i]};
  }
  std::size_t size() const { return lengths_.size(); }

 private:
  static constexpr unsigned kBlockBits = 20;
  static constexpr std::size_t kBlockSize = std::size_t{1} << kBlockBits;
  std::vector<std::unique_ptr<char[]>> blocks_;
  std::size_t used_ = kBlockSize;         // of the last block; none yet
  std::vector<std::uint32_t> positions_;  // block << kBlockBits | offset
  std::vector<std::uint8_t> lengths_;
  std::vector<std::pair<std::uint32_t, std::string>> long_names_;  // by index
  std::vector<std::pair<std::uint32_t, std::string>> inexact_;     // by index
};
