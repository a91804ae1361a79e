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

// The names a pass gave its entries, each with the file serial of the
// entry given it, with room for `capacity`: an entry listed again under the
// name the pass gave it is a second visit, where another link of the same
// file, under a name of its own, is not. A name is held by its 64-bit hash.
class GivenNames {
 public:
  explicit GivenNames(std::size_t capacity) : slots_(entry_sets::TableSize(capacity)) {}
  // Adds `name`, given to the entry of `serial`. Once `capacity` are held,
  // no more are added, and Has answers no for them.
  void Add(std::uint64_t serial, std::string_view name) noexcept {
    const Slot key = KeyOf(serial, name);
    std::size_t at = Start(key);
    for (; !Free(slots_[at]); at = (at + 1) & Mask())
      if (slots_[at] == key) return;
    if (2 * (used_ + 1) > slots_.size()) return;  // kept at most half full
    ++used_;
    slots_[at] = key;
  }
  // Whether `name` was given to the entry of `serial`.
  bool Has(std::uint64_t serial, std::string_view name) const noexcept {
    const Slot key = KeyOf(serial, name);
    for (std::size_t at = Start(key); !Free(slots_[at]); at = (at + 1) & Mask())
      if (slots_[at] == key) return true;
    return false;
  }

 private:
  using Slot = std::pair<std::uint64_t, std::uint64_t>;  // serial, hash of the name
  // The hash is made odd, so that a slot of two zeros is free.
  static Slot KeyOf(std::uint64_t serial, std::string_view name) noexcept {
    return {serial, std::hash<std::string_view>{}(name) | 1};
  }
  static bool Free(const Slot& slot) noexcept { return slot.second == 0; }
  std::size_t Start(const Slot& key) const noexcept {
    return static_cast<std::size_t>(((key.first ^ key.second) * 0x9E3779B97F4A7C15u) >> 20) &
           Mask();
  }
  std::size_t Mask() const noexcept { return slots_.size() - 1; }
  std::vector<Slot> slots_;
  std::size_t used_ = 0;
};
