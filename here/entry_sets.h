// SPDX-License-Identifier: MIT
// Sets of a folder's entries for nametidy-here's pass, each made whole
// before the pass, so that a lookup or an insert during it allocates
// nothing: open addressing in a table at most half full.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

namespace entry_sets {
inline std::size_t TableSize(std::size_t capacity) {
  std::size_t size = 16;
  while (size < 2 * capacity) size *= 2;
  return size;
}
}  // namespace entry_sets

// The entries of a listing by name: Find gives the index of the first
// entry listed under a name. `Names` is a table of names with size() and
// operator[] returning std::string_view, which must outlive the index.
template <class Names>
class NameIndex {
 public:
  static constexpr std::uint32_t kNone = UINT32_MAX;

  explicit NameIndex(const Names& names)
      : names_(names), slots_(entry_sets::TableSize(names.size()), kNone) {
    for (std::uint32_t i = 0; i < names.size(); ++i) {
      std::size_t at = Hash(names[i]) & Mask();
      for (; slots_[at] != kNone; at = (at + 1) & Mask())
        if (names_[slots_[at]] == names[i]) break;  // a name listed twice: the first
      if (slots_[at] == kNone) slots_[at] = i;
    }
  }

  std::uint32_t Find(std::string_view name) const noexcept {
    for (std::size_t at = Hash(name) & Mask();; at = (at + 1) & Mask())
      if (slots_[at] == kNone || names_[slots_[at]] == name) return slots_[at];
  }

 private:
  static std::size_t Hash(std::string_view name) noexcept {
    return std::hash<std::string_view>{}(name);
  }
  std::size_t Mask() const noexcept { return slots_.size() - 1; }
  const Names& names_;
  std::vector<std::uint32_t> slots_;
};

// A set of file serials with room for `capacity`.
class SerialSet {
 public:
  explicit SerialSet(std::size_t capacity) : slots_(entry_sets::TableSize(capacity), 0) {}
  // Adds `serial`: false if it was there. Once `capacity` are held, every
  // serial not held is new, and is not added.
  bool Insert(std::uint64_t serial) noexcept {
    if (serial == UINT64_MAX) return !std::exchange(held_last_, true);  // no key of its own
    const std::uint64_t key = serial + 1;                               // 0 marks a free slot
    for (std::size_t at = static_cast<std::size_t>((key * 0x9E3779B97F4A7C15u) >> 20) & Mask();;
         at = (at + 1) & Mask()) {
      if (slots_[at] == key) return false;
      if (slots_[at] == 0) {
        if (2 * (used_ + 1) > slots_.size()) return true;  // kept at most half full
        ++used_;
        slots_[at] = key;
        return true;
      }
    }
  }

 private:
  std::size_t Mask() const noexcept { return slots_.size() - 1; }
  std::vector<std::uint64_t> slots_;
  std::size_t used_ = 0;
  bool held_last_ = false;  // whether UINT64_MAX is held
};
