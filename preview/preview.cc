// SPDX-License-Identifier: MIT
#include "preview.h"

#include <algorithm>
#include <functional>
#include <unordered_map>

#include "cleaning.h"
#include "doubt.h"
#include "quoting.h"

namespace {

// `name` cleaned, into `cleaned`.
std::string_view Cleaned(std::string_view name, NameString& cleaned) {
  AssignName(cleaned, name);
  CleanName(cleaned);
  return ViewName(cleaned);
}

// The names that the entries of a NameTable bear at this point of the
// pass. A renamed entry keeps its listed name in the table, and its new
// name is worked out again where it is needed (cleaned and, where the
// platform has a rule, as stored): one bit an entry, and the names before
// the pass stay at hand for the lines that name them.
class PassNames {
 public:
  PassNames(const NameTable& names, const NameRules& rules)
      : names_(names), rules_(rules), renamed_(names.size()) {}

  // The name that entry `i` bears, in `buffer` if it was renamed.
  std::string_view Current(std::uint32_t i, NameString& buffer) const {
    if (!renamed_[i]) return names_[i];
    const std::string_view cleaned = Cleaned(names_[i], buffer);
    return rules_.rename ? rules_.rename(names_[i], cleaned).stored : cleaned;
  }
  bool Renamed(std::uint32_t i) const { return renamed_[i]; }
  void MarkRenamed(std::uint32_t i) { renamed_[i] = true; }
  const NameTable& table() const { return names_; }

 private:
  const NameTable& names_;
  const NameRules& rules_;
  std::vector<bool> renamed_;
};

// The entries that bear a name at this point of the pass, as an
// open-addressing hash set of their indices: 8 bytes a slot, the index and
// 32 more bits of the name's hash, so that a probe works out a held name
// only where those agree; no copy of any name. A removed index leaves a
// marker, so that probing goes on past it; an insert takes the first marker
// it meets.
class NameSet {
 public:
  NameSet(const PassNames& names, const NameRules& rules)
      : names_(names), fold_(rules.fold), same_(rules.same) {
    std::size_t capacity = 16;
    while (capacity < 2 * names.table().size() + 2) capacity *= 2;
    slots_.assign(capacity, kEmpty);
  }

  // The index of an entry that bears `name`, or kNone.
  std::uint32_t Find(std::string_view name) const {
    std::string folded;
    const std::string_view key = Key(name, folded);
    const std::size_t hash = Hash(key);
    std::string held_folded;
    NameString buffer;
    for (std::size_t slot = hash & Mask();; slot = (slot + 1) & Mask()) {
      const std::uint32_t held = Held(slots_[slot]);
      if (held == kEmpty) return kNone;
      if (held == kRemoved || Tag(slots_[slot]) != Tag(hash)) continue;
      const std::string_view held_name = names_.Current(held, buffer);
      if (Key(held_name, held_folded) == key && (same_ == nullptr || same_(held_name, name)))
        return held;
    }
  }

  // Adds entry `i` under `name`, the name it bears now.
  void Insert(std::uint32_t i, std::string_view name) {
    std::string folded;
    const std::size_t hash = Hash(Key(name, folded));
    std::size_t slot = hash & Mask();
    while (Held(slots_[slot]) != kEmpty && Held(slots_[slot]) != kRemoved)
      slot = (slot + 1) & Mask();
    slots_[slot] = (std::uint64_t{Tag(hash)} << 32) | i;
  }

  // Removes entry `i`, found under `name`, the name it bears now.
  void Erase(std::uint32_t i, std::string_view name) {
    std::string folded;
    for (std::size_t slot = Hash(Key(name, folded)) & Mask();; slot = (slot + 1) & Mask()) {
      if (Held(slots_[slot]) == kEmpty) return;
      if (Held(slots_[slot]) == i) {
        slots_[slot] = kRemoved;
        return;
      }
    }
  }

  static constexpr std::uint32_t kNone = 0xFFFFFFFF;

 private:
  static constexpr std::uint32_t kEmpty = 0xFFFFFFFF;
  static constexpr std::uint32_t kRemoved = 0xFFFFFFFE;

  static std::uint32_t Held(std::uint64_t slot) { return static_cast<std::uint32_t>(slot); }
  static std::uint32_t Tag(std::uint64_t hash_or_slot) {
    return static_cast<std::uint32_t>(hash_or_slot >> 32);
  }

  // What decides which names are one: `name` itself, or its folded form,
  // made in `folded`.
  std::string_view Key(std::string_view name, std::string& folded) const {
    if (!fold_) return name;
    folded = fold_(name);
    return folded;
  }
  static std::size_t Hash(std::string_view key) { return std::hash<std::string_view>{}(key); }
  std::size_t Mask() const { return slots_.size() - 1; }

  const PassNames& names_;
  NameFold fold_;
  NameSame same_;
  std::vector<std::uint64_t> slots_;
};

}  // namespace

namespace {

// What the first visit of each entry came to, as the listing tells it.
enum class Visit : std::uint8_t {
  kNoExactForm,
  kDot,
  kClean,
  kRenamed,
  kTaken,
  kRefused,
  kTooLong,
  kUnsearchable,
  kHeld
};

// The one-visit simulation, once every entry has had its first visit, as
// the closure over further visits reads it.
class SimulatedPass final : public FirstVisits {
 public:
  SimulatedPass(const PassNames& pass, const NameSet& present, const NameRules& rules,
                const std::vector<Visit>& visits,
                const std::unordered_map<std::uint32_t, std::uint32_t>& moved)
      : pass_(pass), present_(present), rules_(rules), visits_(visits), moved_(moved) {}

  std::uint32_t When(std::uint32_t i) const override {
    const auto found = moved_.find(i);
    return found == moved_.end() ? i : found->second;
  }

  std::uint32_t size() const override { return static_cast<std::uint32_t>(visits_.size()); }
  Kind KindOf(std::uint32_t i) const override {
    switch (visits_[i]) {
      case Visit::kRenamed: return Kind::kRenamed;
      case Visit::kTaken: return Kind::kTaken;
      default: return Kind::kFixed;
    }
  }
  std::string_view OldName(std::uint32_t i) const override { return pass_.table()[i]; }
  std::string_view Target(std::uint32_t i, NameString& buffer) const override {
    const std::string_view cleaned = Cleaned(pass_.table()[i], buffer);
    return rules_.rename ? rules_.rename(pass_.table()[i], cleaned).stored : cleaned;
  }
  std::string_view Next(std::string_view name, NameString& buffer) const override {
    return FurtherName(name, buffer, rules_);
  }
  std::uint32_t HolderAtEnd(std::string_view name) const override {
    const std::uint32_t holder = present_.Find(name);
    return holder == NameSet::kNone ? kNoEntry : holder;
  }
  std::uint64_t Key(std::string_view name) const override {
    return std::hash<std::string_view>{}(rules_.fold ? std::string_view(rules_.fold(name)) : name);
  }

  // The name a visit of an entry that bears `name` would give it: `name`
  // itself where it is clean or the platform refuses the rename.
  static std::string_view FurtherName(std::string_view name, NameString& buffer,
                                      const NameRules& rules) {
    NameString cleaned;
    std::string_view again = Cleaned(name, cleaned);
    if (again == name) return name;
    if (rules.rename) {
      const RenameVerdict verdict = rules.rename(name, again);
      if (verdict.refused) return name;
      again = verdict.stored;
    }
    AssignName(buffer, again);
    return ViewName(buffer);
  }

 private:
  const PassNames& pass_;
  const NameSet& present_;
  const NameRules& rules_;
  const std::vector<Visit>& visits_;
  const std::unordered_map<std::uint32_t, std::uint32_t>& moved_;  // entry: by whose visit
};

}  // namespace

void PreviewPass(const NameTable& names, const NameRules& rules,
                 const std::function<void(const PreviewLine&)>& visit) {
  PassNames pass(names, rules);
  NameSet present(pass, rules);
  // A name longer than the pass holds is no name that a rename can ask for,
  // nor is a look-alike the name of the entry it stands for.
  for (std::uint32_t i = 0; i < names.size(); ++i)
    if (names.LongName(i).empty() && names.WithoutExactForm(i).empty()) present.Insert(i, names[i]);
  // First every entry's first visit, and who holds the name of each that
  // is kept as taken.
  std::vector<Visit> visits(names.size(), Visit::kClean);
  std::vector<std::pair<std::uint32_t, std::uint32_t>> holders;  // kept entry, holder
  std::vector<std::uint32_t> chains;  // renamed entries whose new names clean further
  // Entries renamed by the visit of an entry whose look-alike is their
  // name, by that entry, both ways.
  std::unordered_map<std::uint32_t, std::uint32_t> moved;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> moves;  // look-alike, entry renamed
  NameString cleaned, further;
  for (std::uint32_t i = 0; i < names.size(); ++i) {
    const std::string_view old_name = names[i];
    if (old_name == "." || old_name == "..") {
      visits[i] = Visit::kDot;
      continue;
    }
    // Renamed already by such a visit: its own asks for the rename of its
    // old name, which no entry bears now (or one that cannot take the new
    // name, which this entry bears).
    if (pass.Renamed(i)) continue;
    if (!names.WithoutExactForm(i).empty()) {
      // The pass's search yields a look-alike, and its visit renames the
      // entry that bears that name, if any, as it would rename its own.
      visits[i] = Visit::kNoExactForm;
      std::string_view new_name = Cleaned(old_name, cleaned);
      if (new_name == old_name) continue;
      if (rules.rename) {
        const RenameVerdict verdict = rules.rename(old_name, new_name);
        if (verdict.refused) continue;
        new_name = verdict.stored;
      }
      const std::uint32_t holder = present.Find(old_name);
      // One renamed before, to the look-alike, is cleaned again as if
      // listed again: its chain has that step.
      if (holder == NameSet::kNone || pass.Renamed(holder) ||
          present.Find(new_name) != NameSet::kNone)
        continue;
      visits[holder] = Visit::kRenamed;
      present.Erase(holder, names[holder]);
      pass.MarkRenamed(holder);
      present.Insert(holder, new_name);
      moved.emplace(holder, i);
      moves.emplace_back(i, holder);
      if (SimulatedPass::FurtherName(new_name, further, rules) != new_name)
        chains.push_back(holder);
      continue;
    }
    if (const std::string_view whole = names.LongName(i); !whole.empty()) {
      // The pass holds the first 255 bytes of the name, which name no entry
      // (or another, which its own visit deals with); it may not even get
      // that far. It keeps this entry's name.
      visits[i] = whole.size() > kSearchableLength ? Visit::kUnsearchable : Visit::kTooLong;
      continue;
    }
    std::string_view new_name = Cleaned(old_name, cleaned);
    if (new_name == old_name) continue;
    if (!rules.held.empty() && std::ranges::any_of(rules.held, [&](const std::string& held) {
          return rules.fold ? rules.fold(held) == rules.fold(old_name) : held == old_name;
        })) {
      visits[i] = Visit::kHeld;
      continue;
    }
    if (rules.rename) {
      const RenameVerdict verdict = rules.rename(old_name, new_name);
      if (verdict.refused) {
        visits[i] = Visit::kRefused;
        continue;
      }
      new_name = verdict.stored;
    }
    // On a directory that folds case, a name that differs from the entry's
    // own only in case would be the entry itself; the cleaning never makes
    // such a name, since it changes lengths and underscores, not case.
    if (const std::uint32_t holder = present.Find(new_name); holder != NameSet::kNone) {
      visits[i] = Visit::kTaken;
      holders.emplace_back(i, holder);
      continue;
    }
    visits[i] = Visit::kRenamed;
    present.Erase(i, old_name);
    pass.MarkRenamed(i);
    present.Insert(i, new_name);
    if (SimulatedPass::FurtherName(new_name, further, rules) != new_name) chains.push_back(i);
  }
  const Doubt doubt =
      FindDoubt(SimulatedPass(pass, present, rules, visits, moved), std::move(chains));

  // Then the lines, in order.
  NameString holder_name;
  std::vector<NameString> chain;
  std::vector<std::string_view> steps;
  auto next_holder = holders.begin();
  auto next_move = moves.begin();
  for (std::uint32_t i = 0; i < names.size(); ++i) {
    if (visits[i] == Visit::kDot) continue;
    PreviewLine line{};
    line.entry = i;
    line.old_name = names[i];
    line.code_page = rules.code_page;
    line.new_name = visits[i] == Visit::kClean ? line.old_name : Cleaned(line.old_name, cleaned);
    switch (visits[i]) {
      case Visit::kClean: line.outcome = PreviewLine::Outcome::kClean; break;
      case Visit::kRenamed: line.outcome = PreviewLine::Outcome::kRenamed; break;
      default: line.outcome = PreviewLine::Outcome::kKept; break;
    }
    if (visits[i] == Visit::kTooLong || visits[i] == Visit::kUnsearchable) {
      line.kept = visits[i] == Visit::kTooLong ? PreviewLine::Kept::kTooLong
                                               : PreviewLine::Kept::kUnsearchable;
      line.old_name = line.new_name = names.LongName(i);
    } else if (visits[i] != Visit::kClean && rules.rename) {
      const RenameVerdict verdict = rules.rename(line.old_name, line.new_name);
      line.refused = verdict.refused;
      line.new_name = verdict.stored;
      if (line.refused) line.kept = PreviewLine::Kept::kRefused;
    }
    if (visits[i] == Visit::kHeld) line.kept = PreviewLine::Kept::kHeld;
    if (visits[i] == Visit::kNoExactForm) {
      line.kept = PreviewLine::Kept::kNoExactForm;
      line.own_name = names.WithoutExactForm(i);
      if (next_move != moves.end() && next_move->first == i)
        line.holder_name = names[(next_move++)->second];
    }
    if (const auto found = moved.find(i); found != moved.end())
      line.renamed_by = names.WithoutExactForm(found->second);
    // The holders of the lines kept as taken, in order; a kept entry that
    // a later visit renamed has one too.
    while (next_holder != holders.end() && next_holder->first < i) ++next_holder;
    if (visits[i] == Visit::kTaken) {
      const std::uint32_t holder = (next_holder++)->second;
      // The holder bears its new name here if the pass renamed it before.
      const auto by = moved.find(holder);
      const bool renamed_before =
          pass.Renamed(holder) && (by == moved.end() ? holder : by->second) < i;
      line.holder_name = renamed_before ? pass.Current(holder, holder_name) : names[holder];
      if (renamed_before) line.holder_old_name = names[holder];
    }
    if (const std::uint8_t count = doubt.Chain(i); count > 0) {
      if (chain.size() < count) chain.resize(count);
      steps.clear();
      std::string_view name = line.new_name;
      for (std::uint8_t step = 0; step < count; ++step)
        steps.push_back(name = SimulatedPass::FurtherName(name, chain[step], rules));
      line.further = steps;
    }
    if (const std::uint32_t cause = doubt.Cause(i); cause != kNoEntry) line.doubt = names[cause];
    visit(line);
  }
}

std::vector<bool> RemovedBytes(std::string_view old_name, std::string_view new_name) {
  // The cleaned name is the old one with some bytes removed and underscores
  // turned into spaces; the removed bytes always end just before a dot and
  // hold none. So matching each byte of the new name with the first
  // matching byte of the old one that is left finds exactly the bytes kept.
  std::vector<bool> removed(old_name.size(), true);
  std::size_t next = 0;
  for (const char kept : new_name) {
    while (next < old_name.size() && (old_name[next] == '_' ? ' ' : old_name[next]) != kept) ++next;
    if (next == old_name.size()) break;
    removed[next++] = false;
  }
  return removed;
}

std::string KeptReason(const PreviewLine& line) {
  using Kept = PreviewLine::Kept;
  switch (line.kept) {
    case Kept::kTaken:
      if (!line.holder_old_name.empty())
        return ShellQuote(line.holder_old_name) + " takes " + ShellQuote(line.holder_name) +
               " first";
      return ShellQuote(line.holder_name.empty() ? line.new_name : line.holder_name) + " exists";
    case Kept::kTooLong: return "longer than the 255 bytes that nametidy holds of a name";
    case Kept::kUnsearchable:
      return "too long for nametidy's search, which may end its pass here: the entries listed "
             "after it may keep their names";
    case Kept::kNoExactForm: {
      std::string reason = "no exact form in code page " + std::to_string(line.code_page);
      if (!line.holder_name.empty())
        reason += "; its visit renames " + ShellQuote(line.holder_name) + " to " +
                  ShellQuote(line.new_name);
      return reason;
    }
    case Kept::kHeld: return "holds nametidy-here's records";
    case Kept::kRefused: break;
  }
  const std::string_view name = line.refused.in_new_name ? line.new_name : line.old_name;
  const std::string which = line.refused.in_new_name ? "the new name" : "a name";
  switch (line.refused.fault) {
    case NameFault::kReservedCharacter:
      return "Windows cannot address " + which + " that holds " +
             ShellQuote(std::string(1, static_cast<char>(line.refused.character)));
    case NameFault::kControlCharacter:
      return "Windows cannot address " + which + " that holds a control character";
    case NameFault::kEndsInSpace:
      return "Windows cannot address " + which + " that ends in a space";
    case NameFault::kEndsInDot: return "Windows cannot address " + which + " that ends in a dot";
    case NameFault::kDeviceName: return ShellQuote(name) + " is a device name on Windows";
    case NameFault::kEmpty:
      return "nothing is left of the new name once Windows drops its trailing spaces and dots";
    case NameFault::kDotName: return "Windows takes " + ShellQuote(name) + " for a folder";
    case NameFault::kUnderscoreInCharacter:
      return "a character of the name ends in the byte of '_' in this code page, and the "
             "cleaning would break it";
    case NameFault::kUndecodable: return "Windows cannot read " + which + " in its code page";
    case NameFault::kNone: break;
  }
  return "Windows refuses the rename";
}
