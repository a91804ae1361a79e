// SPDX-License-Identifier: MIT
#include "doubt.h"

#include <algorithm>
#include <compare>
#include <unordered_map>
#include <utility>

namespace {

using Kind = FirstVisits::Kind;

// A name whose holder may differ from the one-visit simulation's from some
// point of the pass on.
struct Unsure {
  std::uint32_t after;  // lines listed after this entry's first visit are affected
  std::uint32_t cause;  // the entry whose further visit it comes from
};

class Closure {
 public:
  explicit Closure(const FirstVisits& visits) : visits_(visits) {}

  Doubt Run(std::vector<std::uint32_t> seeds) {
    // Almost every folder has no chain at all: then nothing is in doubt,
    // and nothing more is built.
    if (seeds.empty()) return {};
    const std::uint32_t n = visits_.size();
    NameString target;
    doubt_.chain.assign(n, 0);
    doubt_.cause.assign(n, kNoEntry);
    // The lines by the name they ask for, so that each name finds its lines
    // without a scan.
    for (std::uint32_t i = 0; i < n; ++i)
      if (visits_.KindOf(i) != Kind::kFixed)
        by_target_.push_back({visits_.Key(visits_.Target(i, target)), visits_.When(i), i});
    std::ranges::sort(by_target_);
    pending_ = std::move(seeds);
    while (!pending_.empty() || !work_.empty()) {
      if (!pending_.empty()) {
        const std::uint32_t owner = pending_.back();
        pending_.pop_back();
        Extend(owner);
        continue;
      }
      const std::uint64_t key = work_.back();
      work_.pop_back();
      const Unsure unsure = unsure_.at(key);
      for (auto line = std::ranges::lower_bound(by_target_, Line{key, unsure.after + 1, 0});
           line != by_target_.end() && line->key == key; ++line)
        if (doubt_.cause[line->entry] == kNoEntry) MayChange(line->entry, unsure.cause);
    }
    return std::move(doubt_);
  }

 private:
  // Whether `holder` bears the name it bears at the end from before any
  // further visit of `owner` on, whatever the order.
  bool SureHolder(std::uint32_t holder, std::uint32_t owner) const {
    return doubt_.cause[holder] == kNoEntry && doubt_.chain[holder] == 0 &&
           (visits_.KindOf(holder) != Kind::kRenamed || visits_.When(holder) < visits_.When(owner));
  }

  // Follows the chain of `owner`, which its first visit renames (or may),
  // from where it stands, until a step is clean, refused, or held for sure.
  void Extend(std::uint32_t owner) {
    NameString buffers[2];
    std::string_view name = visits_.Target(owner, buffers[0]);
    for (std::uint8_t step = 0; step < doubt_.chain[owner]; ++step)
      name = visits_.Next(name, buffers[(step + 1) % 2]);
    for (;;) {
      const int spare = name.data() == buffers[0].bytes.data() ? 1 : 0;
      const std::string_view next = visits_.Next(name, buffers[spare]);
      if (visits_.Key(next) == visits_.Key(name) || doubt_.chain[owner] == 255) return;
      const std::uint32_t holder = visits_.HolderAtEnd(next);
      if (holder != kNoEntry && (holder == owner || SureHolder(holder, owner))) {
        blocked_[holder].push_back(owner);
        return;
      }
      // The name it leaves may come free, and the next may come taken.
      Mark(name, visits_.When(owner), owner);
      Mark(next, visits_.When(owner), owner);
      if (doubt_.chain[owner]++ == 0) Unblock(owner);
      name = next;
    }
  }

  // The first visit of `line` may turn out otherwise, through `cause`.
  void MayChange(std::uint32_t line, std::uint32_t cause) {
    doubt_.cause[line] = cause;
    NameString buffer;
    Mark(visits_.OldName(line), line, cause);         // may stay taken
    Mark(visits_.Target(line, buffer), line, cause);  // may stay free, or be taken
    if (visits_.KindOf(line) == Kind::kTaken) pending_.push_back(line);  // renamed after all
    Unblock(line);
  }

  // `holder` may leave the name it holds: the chains it stopped go on.
  void Unblock(std::uint32_t holder) {
    const auto found = blocked_.find(holder);
    if (found == blocked_.end()) return;
    pending_.insert(pending_.end(), found->second.begin(), found->second.end());
    blocked_.erase(found);
  }

  void Mark(std::string_view name, std::uint32_t after, std::uint32_t cause) {
    const std::uint64_t key = visits_.Key(name);
    const auto [found, added] = unsure_.try_emplace(key, Unsure{after, cause});
    if (!added) {
      if (found->second.after <= after) return;
      found->second = {after, cause};
    }
    work_.push_back(key);
  }

  const FirstVisits& visits_;
  Doubt doubt_;
  // A line under the key of the name it asks for, by when it is decided.
  struct Line {
    std::uint64_t key;
    std::uint32_t when, entry;
    auto operator<=>(const Line&) const = default;
  };
  std::vector<Line> by_target_;
  std::unordered_map<std::uint64_t, Unsure> unsure_;                       // by key
  std::vector<std::uint64_t> work_;                                        // keys to follow
  std::vector<std::uint32_t> pending_;                                     // chains to follow
  std::unordered_map<std::uint32_t, std::vector<std::uint32_t>> blocked_;  // holder: owners
};

}  // namespace

Doubt FindDoubt(const FirstVisits& visits, std::vector<std::uint32_t> chains) {
  return Closure(visits).Run(std::move(chains));
}
