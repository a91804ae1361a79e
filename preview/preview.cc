// SPDX-License-Identifier: MIT
#include "preview.h"

#include <algorithm>
#include <functional>
#include <unordered_map>
#include <utility>

#include "cleaning.h"
#include "doubt.h"
#include "probe_table.h"
#include "quoting.h"

namespace {

// `name` cleaned, into `cleaned`.
std::string_view Cleaned(std::string_view name, NameString& cleaned) {
  AssignName(cleaned, name);
  CleanName(cleaned);
  return ViewName(cleaned);
}

// What the platform makes of a rename of `name` to `cleaned`, `name`
// cleaned: the name it would store, or its refusal.
RenameVerdict Stored(std::string_view name, std::string_view cleaned, const NameRules& rules) {
  return rules.rename ? rules.rename(name, cleaned) : RenameVerdict{{}, cleaned};
}

// Clean, then take the stored name: what a visit of an entry that bears
// `name` asks for, cleaned into `buffer`.
RenameVerdict StoredTarget(std::string_view name, const NameRules& rules, NameString& buffer) {
  return Stored(name, Cleaned(name, buffer), rules);
}

// The name a visit of an entry that bears `name` would give it: `name`
// itself where it is clean or the platform refuses the rename.
std::string_view FurtherName(std::string_view name, NameString& buffer, const NameRules& rules) {
  NameString cleaned;
  const std::string_view again = Cleaned(name, cleaned);
  if (again == name) return name;
  const RenameVerdict verdict = Stored(name, again, rules);
  if (verdict.refused) return name;
  AssignName(buffer, verdict.stored);
  return ViewName(buffer);
}

// Whether the pass keeps `name` whatever the cleaning makes of it
// (NameRules::held).
bool IsHeld(std::string_view name, const NameRules& rules) {
  return std::ranges::any_of(rules.held, [&](const std::string& held) {
    return rules.fold ? rules.fold(held) == rules.fold(name) : held == name;
  });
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
    return renamed_[i] ? StoredTarget(names_[i], rules_, buffer).stored : names_[i];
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
      : names_(names),
        fold_(rules.fold),
        same_(rules.same),
        slots_(names.table().size() + 1, kEmpty) {}

  // The index of an entry that bears `name`, or kNone.
  std::uint32_t Find(std::string_view name) const {
    std::string folded;
    const std::string_view key = Key(name, folded);
    const std::size_t hash = Hash(key);
    std::string held_folded;
    NameString buffer;
    return Held(slots_.Probe(hash, [&](std::uint64_t slot) {
      const std::uint32_t held = Held(slot);
      if (held == kEmpty) return true;
      if (held == kRemoved || Tag(slot) != Tag(hash)) return false;
      const std::string_view held_name = names_.Current(held, buffer);
      return Key(held_name, held_folded) == key && (same_ == nullptr || same_(held_name, name));
    }));
  }

  // Adds entry `i` under `name`, the name it bears now.
  void Insert(std::uint32_t i, std::string_view name) {
    std::string folded;
    const std::size_t hash = Hash(Key(name, folded));
    slots_.Probe(hash, [](std::uint64_t slot) {
      return Held(slot) == kEmpty || Held(slot) == kRemoved;
    }) = (std::uint64_t{Tag(hash)} << 32) | i;
  }

  // Removes entry `i`, found under `name`, the name it bears now.
  void Erase(std::uint32_t i, std::string_view name) {
    std::string folded;
    std::uint64_t& slot = slots_.Probe(Hash(Key(name, folded)), [i](std::uint64_t probed) {
      return Held(probed) == kEmpty || Held(probed) == i;
    });
    if (Held(slot) == i) slot = kRemoved;
  }

  static constexpr std::uint32_t kNone = 0xFFFFFFFF;

 private:
  static constexpr std::uint32_t kEmpty = kNone;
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

  const PassNames& names_;
  NameFold fold_;
  NameSame same_;
  ProbeTable<std::uint64_t> slots_;
};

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

// The pass's first visits, one an entry in listing order, as the preview
// simulates them: what each came to, who holds the name of each entry kept
// as taken, and which entries the visits of look-alike names rename.
struct Simulation {
  Simulation(const NameTable& names, const NameRules& rules);

  const NameTable& names;
  const NameRules& rules;
  PassNames pass;
  NameSet present;  // the entries by the names they bear
  std::vector<Visit> visits;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> holders;  // kept entry, holder
  std::vector<std::uint32_t> chains;  // renamed entries whose new names clean further
  // Entries renamed by the visit of an entry whose look-alike is their
  // name, by that entry, both ways.
  std::unordered_map<std::uint32_t, std::uint32_t> moved;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> moves;  // look-alike, entry renamed

 private:
  void VisitEntry(std::uint32_t i);
  void VisitLookAlike(std::uint32_t i);
  // Renames `entry` to `new_name` in the simulated folder.
  void Rename(std::uint32_t entry, std::string_view new_name);

  NameString cleaned_, further_;
};

Simulation::Simulation(const NameTable& names_in, const NameRules& rules_in)
    : names(names_in),
      rules(rules_in),
      pass(names, rules),
      present(pass, rules),
      visits(names.size(), Visit::kClean) {
  // A name longer than the pass holds is no name that a rename can ask for,
  // nor is a look-alike the name of the entry it stands for.
  for (std::uint32_t i = 0; i < names.size(); ++i)
    if (names.LongName(i).empty() && names.WithoutExactForm(i).empty()) present.Insert(i, names[i]);
  for (std::uint32_t i = 0; i < names.size(); ++i) VisitEntry(i);
}

void Simulation::VisitEntry(std::uint32_t i) {
  const std::string_view old_name = names[i];
  if (old_name == "." || old_name == "..") {
    visits[i] = Visit::kDot;
    return;
  }
  // Renamed already by a look-alike's visit: its own asks for the rename of
  // its old name, which no entry bears now (or one that cannot take the new
  // name, which this entry bears).
  if (pass.Renamed(i)) return;
  if (!names.WithoutExactForm(i).empty()) return VisitLookAlike(i);
  if (const std::string_view whole = names.LongName(i); !whole.empty()) {
    // The pass holds the first 255 bytes of the name, which name no entry
    // (or another, which its own visit deals with); it may not even get
    // that far. It keeps this entry's name.
    visits[i] = whole.size() > kSearchableLength ? Visit::kUnsearchable : Visit::kTooLong;
    return;
  }
  const std::string_view cleaned = Cleaned(old_name, cleaned_);
  if (cleaned == old_name) return;
  if (IsHeld(old_name, rules)) {
    visits[i] = Visit::kHeld;
    return;
  }
  const RenameVerdict verdict = Stored(old_name, cleaned, rules);
  if (verdict.refused) {
    visits[i] = Visit::kRefused;
    return;
  }
  // On a directory that folds case, a name that differs from the entry's
  // own only in case would be the entry itself; the cleaning never makes
  // such a name, since it changes lengths and underscores, not case.
  if (const std::uint32_t holder = present.Find(verdict.stored); holder != NameSet::kNone) {
    visits[i] = Visit::kTaken;
    holders.emplace_back(i, holder);
    return;
  }
  Rename(i, verdict.stored);
}

// The pass's search yields a look-alike, and its visit renames the entry
// that bears that name, if any, as it would rename its own.
void Simulation::VisitLookAlike(std::uint32_t i) {
  visits[i] = Visit::kNoExactForm;
  const std::string_view old_name = names[i];
  const std::string_view cleaned = Cleaned(old_name, cleaned_);
  if (cleaned == old_name) return;
  const RenameVerdict verdict = Stored(old_name, cleaned, rules);
  if (verdict.refused) return;
  const std::uint32_t holder = present.Find(old_name);
  // One renamed before, to the look-alike, is cleaned again as if listed
  // again: its chain has that step.
  if (holder == NameSet::kNone || pass.Renamed(holder) ||
      present.Find(verdict.stored) != NameSet::kNone)
    return;
  moved.emplace(holder, i);
  moves.emplace_back(i, holder);
  Rename(holder, verdict.stored);
}

void Simulation::Rename(std::uint32_t entry, std::string_view new_name) {
  visits[entry] = Visit::kRenamed;
  present.Erase(entry, names[entry]);
  pass.MarkRenamed(entry);
  present.Insert(entry, new_name);
  if (FurtherName(new_name, further_, rules) != new_name) chains.push_back(entry);
}

// The one-visit simulation, once every entry has had its first visit, as
// the closure over further visits reads it.
class SimulatedPass final : public FirstVisits {
 public:
  explicit SimulatedPass(const Simulation& simulation) : sim_(simulation) {}

  std::uint32_t When(std::uint32_t i) const override {
    const auto found = sim_.moved.find(i);
    return found == sim_.moved.end() ? i : found->second;
  }

  std::uint32_t size() const override { return static_cast<std::uint32_t>(sim_.visits.size()); }
  Kind KindOf(std::uint32_t i) const override {
    switch (sim_.visits[i]) {
      case Visit::kRenamed: return Kind::kRenamed;
      case Visit::kTaken: return Kind::kTaken;
      default: return Kind::kFixed;
    }
  }
  std::string_view OldName(std::uint32_t i) const override { return sim_.names[i]; }
  std::string_view Target(std::uint32_t i, NameString& buffer) const override {
    return StoredTarget(sim_.names[i], sim_.rules, buffer).stored;
  }
  std::string_view Next(std::string_view name, NameString& buffer) const override {
    return FurtherName(name, buffer, sim_.rules);
  }
  std::uint32_t HolderAtEnd(std::string_view name) const override {
    const std::uint32_t holder = sim_.present.Find(name);
    return holder == NameSet::kNone ? kNoEntry : holder;
  }
  std::uint64_t Key(std::string_view name) const override {
    return std::hash<std::string_view>{}(sim_.rules.fold ? std::string_view(sim_.rules.fold(name))
                                                         : name);
  }

 private:
  const Simulation& sim_;
};

// The lines of a simulated pass, made in listing order, one an entry.
class Lines {
 public:
  Lines(const Simulation& simulation, const Doubt& doubt)
      : sim_(simulation),
        doubt_(doubt),
        next_holder_(simulation.holders.begin()),
        next_move_(simulation.moves.begin()) {}

  // The line of entry `i`, which is not "." or "..": its views last until
  // the next call.
  PreviewLine Make(std::uint32_t i);

 private:
  // The outcome, the new name, and why a kept entry keeps its name.
  void SetOutcome(PreviewLine& line);
  // Who bears the name that a line kept as taken asks for.
  void SetHolder(PreviewLine& line);
  // The names further visits may give the entry.
  void SetFurther(PreviewLine& line, std::uint8_t count);

  const Simulation& sim_;
  const Doubt& doubt_;
  std::vector<std::pair<std::uint32_t, std::uint32_t>>::const_iterator next_holder_, next_move_;
  NameString cleaned_, holder_name_;
  std::vector<NameString> chain_;
  std::vector<std::string_view> steps_;
};

PreviewLine Lines::Make(std::uint32_t i) {
  PreviewLine line{};
  line.entry = i;
  line.old_name = sim_.names[i];
  line.code_page = sim_.rules.code_page;
  SetOutcome(line);
  if (const auto found = sim_.moved.find(i); found != sim_.moved.end())
    line.renamed_by = sim_.names.WithoutExactForm(found->second);
  SetHolder(line);
  if (const std::uint8_t count = doubt_.Chain(i); count > 0) SetFurther(line, count);
  if (const std::uint32_t cause = doubt_.Cause(i); cause != kNoEntry)
    line.doubt = sim_.names[cause];
  return line;
}

void Lines::SetOutcome(PreviewLine& line) {
  const std::uint32_t i = line.entry;
  const Visit visit = sim_.visits[i];
  switch (visit) {
    case Visit::kClean: line.outcome = PreviewLine::Outcome::kClean; break;
    case Visit::kRenamed: line.outcome = PreviewLine::Outcome::kRenamed; break;
    default: line.outcome = PreviewLine::Outcome::kKept; break;
  }
  if (visit == Visit::kClean) {
    line.new_name = line.old_name;
  } else if (visit == Visit::kTooLong || visit == Visit::kUnsearchable) {
    line.kept =
        visit == Visit::kTooLong ? PreviewLine::Kept::kTooLong : PreviewLine::Kept::kUnsearchable;
    line.old_name = line.new_name = sim_.names.LongName(i);
  } else {
    const RenameVerdict verdict = StoredTarget(line.old_name, sim_.rules, cleaned_);
    line.refused = verdict.refused;
    line.new_name = verdict.stored;
    if (line.refused) line.kept = PreviewLine::Kept::kRefused;
  }
  if (visit == Visit::kHeld) line.kept = PreviewLine::Kept::kHeld;
  if (visit == Visit::kNoExactForm) {
    line.kept = PreviewLine::Kept::kNoExactForm;
    line.own_name = sim_.names.WithoutExactForm(i);
    if (next_move_ != sim_.moves.end() && next_move_->first == i)
      line.holder_name = sim_.names[(next_move_++)->second];
  }
}

void Lines::SetHolder(PreviewLine& line) {
  const std::uint32_t i = line.entry;
  // The holders of the lines kept as taken, in order; a kept entry that
  // a later visit renamed has one too.
  while (next_holder_ != sim_.holders.end() && next_holder_->first < i) ++next_holder_;
  if (sim_.visits[i] != Visit::kTaken) return;
  const std::uint32_t holder = (next_holder_++)->second;
  // The holder bears its new name here if the pass renamed it before.
  const auto by = sim_.moved.find(holder);
  const bool renamed_before =
      sim_.pass.Renamed(holder) && (by == sim_.moved.end() ? holder : by->second) < i;
  line.holder_name = renamed_before ? sim_.pass.Current(holder, holder_name_) : sim_.names[holder];
  if (renamed_before) line.holder_old_name = sim_.names[holder];
}

void Lines::SetFurther(PreviewLine& line, std::uint8_t count) {
  if (chain_.size() < count) chain_.resize(count);
  steps_.clear();
  std::string_view name = line.new_name;
  for (std::uint8_t step = 0; step < count; ++step)
    steps_.push_back(name = FurtherName(name, chain_[step], sim_.rules));
  line.further = steps_;
}

}  // namespace

void PreviewPass(const NameTable& names, const NameRules& rules,
                 const std::function<void(const PreviewLine&)>& visit) {
  // First every entry's first visit, then what further visits may change,
  // and only then the lines, in order.
  Simulation simulation(names, rules);
  const Doubt doubt = FindDoubt(SimulatedPass(simulation), std::move(simulation.chains));
  Lines lines(simulation, doubt);
  for (std::uint32_t i = 0; i < names.size(); ++i)
    if (simulation.visits[i] != Visit::kDot) visit(lines.Make(i));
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
