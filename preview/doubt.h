// SPDX-License-Identifier: MIT
// Which outcomes of the preview's one-visit simulation a further visit of a
// renamed entry can change, where the folder lists renamed entries again,
// in any order and any number of times.
//
// An entry renamed on its first visit may be listed again under its new
// name, cleaned again and renamed again: its chain, each step a name it may
// come to take, and each name it leaves one that may come free. A line
// whose name asks for such a name, after the entry whose visit changes it,
// may turn out otherwise; and a line that may turn out otherwise may leave
// its own old name taken and its new name free, for lines earlier and
// later. The closure follows these knock-on effects over names as the
// folder compares them until nothing more changes: sound (no line that can
// change is left sure) and tight enough to use (no line shares no name with
// a chain, a freed name or a doubtful line), without trying every order.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "name_string.h"

inline constexpr std::uint32_t kNoEntry = 0xFFFFFFFF;

// The one-visit simulation as the closure reads it.
class FirstVisits {
 public:
  enum class Kind : std::uint8_t {
    kFixed,    // never renamed, whatever the order: clean, refused, too long, "." and ".."
    kRenamed,  // renamed on its first visit
    kTaken,    // kept on its first visit, since an entry bore its new name
  };
  virtual ~FirstVisits() = default;
  virtual std::uint32_t size() const = 0;
  virtual Kind KindOf(std::uint32_t i) const = 0;
  // The name entry `i` bears before the pass.
  virtual std::string_view OldName(std::uint32_t i) const = 0;
  // The name the first visit of entry `i` asks for, as it would be stored.
  virtual std::string_view Target(std::uint32_t i, NameString& buffer) const = 0;
  // The name a visit of an entry that bears `name` asks for: `name` itself
  // where it is clean or the platform refuses the rename.
  virtual std::string_view Next(std::string_view name, NameString& buffer) const = 0;
  // The entry that bears `name` once each entry has had its first visit, or
  // kNoEntry.
  virtual std::uint32_t HolderAtEnd(std::string_view name) const = 0;
  // A hash of `name`, equal for names that the folder takes to be one.
  virtual std::uint64_t Key(std::string_view name) const = 0;
  // When the first visit that decides entry `i`'s outcome comes, as an
  // index of the listing: its own, or where the visit of another entry
  // renames it (on Windows, one whose look-alike name is its name).
  virtual std::uint32_t When(std::uint32_t i) const { return i; }
};

// What a further visit may change, entry by entry.
struct Doubt {
  // How many steps of its chain entry `i` may take on further visits (from
  // its new name on); all 0, and no storage, where no entry has a chain.
  std::vector<std::uint8_t> chain;
  // The entry whose further visit may change the first visit's outcome for
  // entry `i`, or kNoEntry where that outcome is sure.
  std::vector<std::uint32_t> cause;

  std::uint8_t Chain(std::uint32_t i) const { return chain.empty() ? 0 : chain[i]; }
  std::uint32_t Cause(std::uint32_t i) const { return cause.empty() ? kNoEntry : cause[i]; }
};

// Works out the doubt over the whole of `visits`, from `chains`: the
// entries renamed on their first visit whose new names clean further.
Doubt FindDoubt(const FirstVisits& visits, std::vector<std::uint32_t> chains);
