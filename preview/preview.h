// SPDX-License-Identifier: MIT
// What a pass of nametidy would do in a directory, worked out without
// renaming anything.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The names of a directory's entries in the order its search yields them,
// each held once: back to back in blocks that never move, with a 5-byte
// index entry per name. A name may be replaced in place by one no longer
// than itself, as a rename by the cleaning always is.
class NameTable {
 public:
  // Appends `name`, cut to 255 bytes as the pass cuts it.
  void Add(std::string_view name);
  // Replaces name `i` by `shorter`, which must be no longer.
  void Replace(std::size_t i, std::string_view shorter);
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
};

// How the directory compares names: a function that maps each name to a
// key, equal for names that are one, or null where only equal bytes are;
// and, where the key alone does not decide, a function that tells whether
// two names with equal keys are one.
using NameFold = std::string (*)(std::string_view name);
using NameSame = bool (*)(std::string_view a, std::string_view b);

// What the pass would do to one entry.
struct PreviewLine {
  enum class Outcome { kRenamed, kKept, kClean };
  Outcome outcome;
  std::string_view old_name;
  std::string_view new_name;  // the cleaned name
  // Renamed only: the name a second visit would give the entry if the
  // search listed it again under its new name, or empty where the new name
  // is already clean.
  std::string_view further_name;
};

// Works out, one visit per entry, what the pass would do to each entry of
// `names` but "." and "..", in order, and hands each outcome to `visit`
// (its views last until the call returns). An entry is renamed if its
// cleaned name differs and no entry bears that name at that moment,
// counting the renames before it, and kept if one does; "." and ".." count
// as entries that bear their names. Names are one where `fold` makes them
// equal and `same` (if not null) agrees; where `fold` is null, where they
// are equal. Renamed entries take their new names in `names`.
void PreviewPass(NameTable& names, NameFold fold, NameSame same,
                 const std::function<void(const PreviewLine&)>& visit);

// Which bytes of `old_name` the cleaning removes (true) to give `new_name`.
std::vector<bool> RemovedBytes(std::string_view old_name, std::string_view new_name);
