// SPDX-License-Identifier: MIT
// The one open-addressing hash table of the preview and nametidy-here: a
// power of two of slots, at least twice as many as it is to hold, made
// whole before use, so that a lookup or an insert allocates nothing. What a
// slot holds, and which slot a probe stops at, is its user's: a probe walks
// the slots one by one from where the hash points until one will do.
#pragma once

#include <cstddef>
#include <vector>

template <class Slot>
class ProbeTable {
 public:
  // Room for `capacity` entries, every slot `free`.
  ProbeTable(std::size_t capacity, const Slot& free) : slots_(SizeFor(capacity), free) {}

  // The first slot from `hash`'s on for which `stop` is true; a table at
  // most half full always has one that `stop` takes, a free one.
  template <class Stop>
  Slot& Probe(std::size_t hash, Stop stop) {
    return ProbeIn(slots_, hash, stop);
  }
  template <class Stop>
  const Slot& Probe(std::size_t hash, Stop stop) const {
    return ProbeIn(slots_, hash, stop);
  }

  std::size_t slots() const noexcept { return slots_.size(); }

 private:
  static std::size_t SizeFor(std::size_t capacity) {
    std::size_t size = 16;
    while (size < 2 * capacity) size *= 2;
    return size;
  }
  template <class Slots, class Stop>
  static auto& ProbeIn(Slots& slots, std::size_t hash, Stop stop) {
    const std::size_t mask = slots.size() - 1;
    std::size_t at = hash & mask;
    while (!stop(slots[at])) at = (at + 1) & mask;
    return slots[at];
  }

  std::vector<Slot> slots_;
};
