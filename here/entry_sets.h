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

#include "probe_table.h"

// The entries of a listing by name: Find gives the index of the first
// entry listed under a name. `Names` is a table of names with size() and
// operator[] returning std::string_view, which must outlive the index.
template <class Names>
class NameIndex {
 public:
  static constexpr std::uint32_t kNone = UINT32_MAX;

  explicit NameIndex(const Names& names) : names_(names), slots_(names.size(), kNone) {
    for (std::uint32_t i = 0; i < names.size(); ++i) {
      // A name listed twice: the first.
      std::uint32_t& slot = slots_.Probe(Hash(names[i]), [&](std::uint32_t held) {
        return held == kNone || names_[held] == names[i];
      });
      if (slot == kNone) slot = i;
    }
  }

  std::uint32_t Find(std::string_view name) const noexcept {
    return slots_.Probe(Hash(name),
                        [&](std::uint32_t held) { return held == kNone || names_[held] == name; });
  }

 private:
  static std::size_t Hash(std::string_view name) noexcept {
    return std::hash<std::string_view>{}(name);
  }
  const Names& names_;
  ProbeTable<std::uint32_t> slots_;
};

// The names a pass gave its entries, each with the file serial of the
// entry given it, with room for `capacity`: an entry listed again under the
// name the pass gave it is a second visit, where another link of the same
// file, under a name of its own, is not. A name is held by its 64-bit hash.
class GivenNames {
 public:
  explicit GivenNames(std::size_t capacity) : slots_(capacity, Slot{}) {}
  // Adds `name`, given to the entry of `serial`. Once `capacity` are held,
  // no more are added, and Has answers no for them.
  void Add(std::uint64_t serial, std::string_view name) noexcept {
    const Slot key = KeyOf(serial, name);
    Slot& slot = slots_.Probe(Start(key), HoldsOrFree{key});
    if (slot == key) return;
    if (2 * (used_ + 1) > slots_.slots()) return;  // kept at most half full
    ++used_;
    slot = key;
  }
  // Whether `name` was given to the entry of `serial`.
  bool Has(std::uint64_t serial, std::string_view name) const noexcept {
    const Slot key = KeyOf(serial, name);
    return slots_.Probe(Start(key), HoldsOrFree{key}) == key;
  }

 private:
  using Slot = std::pair<std::uint64_t, std::uint64_t>;  // serial, hash of the name
  // The hash is made odd, so that a slot of two zeros is free.
  static Slot KeyOf(std::uint64_t serial, std::string_view name) noexcept {
    return {serial, std::hash<std::string_view>{}(name) | 1};
  }
  static std::size_t Start(const Slot& key) noexcept {
    return static_cast<std::size_t>(((key.first ^ key.second) * 0x9E3779B97F4A7C15u) >> 20);
  }
  // Where a probe for `key` stops: at the slot that holds it, or at the
  // free one where it would go.
  struct HoldsOrFree {
    const Slot& key;
    bool operator()(const Slot& slot) const noexcept { return slot.second == 0 || slot == key; }
  };
  ProbeTable<Slot> slots_;
  std::size_t used_ = 0;
};
