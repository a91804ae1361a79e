// SPDX-License-Identifier: MIT
#include "here.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>

#include "ascii.h"
#include "quoting.h"

std::u16string MendFolderArgument(std::u16string argument) {
  if (!argument.empty() && argument.back() == u'"') {
    argument.back() = u'\\';
  }
  return argument;
}

bool SaysYes(std::string_view answer) {
  while (!answer.empty() && (answer.back() == '\n' || answer.back() == '\r'))
    answer.remove_suffix(1);
  std::string upper(answer);
  for (char& c : upper) c = UpperAsciiChar(c);
  return upper == "Y" || upper == "YES";
}

std::string Question(std::size_t count) {
  return "Rename " + std::to_string(count) + (count == 1 ? " entry" : " entries") + "? [y/N] ";
}

std::string Question(std::size_t count, std::size_t folders) {
  return "Rename " + std::to_string(count) + (count == 1 ? " entry" : " entries") + " in " +
         std::to_string(folders) + (folders == 1 ? " folder" : " folders") + "? [y/N] ";
}

ListingDigest DigestOfListing(std::span<const ListedEntry> entries) {
  ListingDigest digest;
  for (const ListedEntry& entry : entries) {
    std::uint64_t hash = 0xcbf29ce484222325u;  // FNV-1a of the name and the serial
    for (const char c : entry.name) hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3u;
    for (int i = 0; i < 64; i += 8) hash = (hash ^ ((entry.serial >> i) & 0xFF)) * 0x100000001b3u;
    // Mixed further (splitmix64's finaliser), so that sums of near names differ.
    hash = (hash ^ (hash >> 30)) * 0xbf58476d1ce4e5b9u;
    hash = (hash ^ (hash >> 27)) * 0x94d049bb133111ebu;
    hash ^= hash >> 31;
    ++digest.count;
    digest.sum += hash;
    digest.mixed ^= hash * 0x9e3779b97f4a7c15u + (hash >> 17);
  }
  return digest;
}

bool WaitsBeforeClosing(bool owns_console_alone, bool output_is_console) {
  return owns_console_alone && output_is_console;
}

std::vector<ListingChange> CompareListings(std::span<const ListedEntry> before,
                                           std::span<const ListedEntry> after) {
  const auto alike = [](const ListedEntry& a, const ListedEntry& b) {
    return a.serial == b.serial && a.name == b.name;
  };
  while (!before.empty() && !after.empty() && alike(before.front(), after.front())) {
    before = before.subspan(1);
    after = after.subspan(1);
  }
  while (!before.empty() && !after.empty() && alike(before.back(), after.back())) {
    before = before.first(before.size() - 1);
    after = after.first(after.size() - 1);
  }
  const auto sorted = [](std::span<const ListedEntry> entries) {
    std::vector<ListedEntry> by_name(entries.begin(), entries.end());
    std::sort(by_name.begin(), by_name.end(),
              [](const ListedEntry& a, const ListedEntry& b) { return a.name < b.name; });
    return by_name;
  };
  const std::vector<ListedEntry> old_entries = sorted(before), new_entries = sorted(after);
  std::vector<ListingChange> changes;
  const auto add = [&](ListingChange::Kind kind, std::string_view name) {
    if (name != "." && name != "..") changes.push_back({kind, name});
  };
  std::size_t i = 0, j = 0;
  while (i < old_entries.size() || j < new_entries.size()) {
    if (j == new_entries.size() ||
        (i < old_entries.size() && old_entries[i].name < new_entries[j].name)) {
      add(ListingChange::Kind::kGone, old_entries[i++].name);
    } else if (i == old_entries.size() || new_entries[j].name < old_entries[i].name) {
      add(ListingChange::Kind::kNew, new_entries[j++].name);
    } else {
      if (old_entries[i].serial != new_entries[j].serial)
        add(ListingChange::Kind::kReplaced, new_entries[j].name);
      ++i;
      ++j;
    }
  }
  return changes;
}

std::vector<std::string> DescribeChanges(const std::vector<ListingChange>& changes) {
  std::vector<std::string> described;
  for (const ListingChange& change : changes) {
    switch (change.kind) {
      case ListingChange::Kind::kGone:
        described.push_back(ShellQuote(change.name) + " is gone");
        break;
      case ListingChange::Kind::kNew:
        described.push_back(ShellQuote(change.name) + " is new");
        break;
      case ListingChange::Kind::kReplaced:
        described.push_back(ShellQuote(change.name) + " was replaced");
        break;
    }
  }
  return described;
}

std::string ChangesLine(const std::vector<std::string>& changes, std::size_t shown) {
  std::string line = "changed while you answered: ";
  for (std::size_t i = 0; i < changes.size() && i < shown; ++i) {
    if (i > 0) line += "; ";
    line += changes[i];
  }
  if (changes.size() > shown) line += "; and " + std::to_string(changes.size() - shown) + " more";
  return line + "\n";
}

std::vector<UndoStep> PlanUndo(const PassRecord& pass,
                               const std::function<EntryIdentity(std::string_view)>& look_up,
                               FoldName fold, bool folder_verified) {
  // The names as the steps before leave them, under the key the folder
  // takes them by: bearing an entry, or free.
  std::map<std::string, EntryIdentity, std::less<>> after_steps;
  const auto key = [fold](std::string_view name) { return fold ? fold(name) : std::string(name); };
  const auto bearer = [&](std::string_view name) {
    const auto found = after_steps.find(key(name));
    return found != after_steps.end() ? found->second : look_up(name);
  };
  std::vector<UndoStep> steps;
  for (const std::size_t index : UndoOrder(pass)) {
    const RecordedRename& rename = pass.renames[index];
    UndoStep step;
    step.index = index;
    const EntryIdentity now = bearer(rename.new_name);
    const EntryIdentity at_old = bearer(rename.old_name);
    if (rename.outcome == RecordedRename::Outcome::kPending) {
      // Killed between the intent and its outcome: the rename was made if
      // the entry has left the old name for the new one.
      step.unverified = true;
      if (at_old.known || !now.known)
        step.refusal = UndoStep::Refusal::kNotMade;
      else if (!folder_verified)
        step.refusal = UndoStep::Refusal::kUncheckable;
    } else if (!now.known) {
      step.refusal = UndoStep::Refusal::kGone;
    } else if (!rename.identity.known) {
      step.unverified = true;  // looked up in vain just after the rename
    } else if (!SameEntry(now, rename.identity, pass.stable)) {
      step.refusal = UndoStep::Refusal::kOtherEntry;
    } else {
      step.unverified = !pass.stable || !rename.identity.has_birth;
    }
    if (step.refusal == UndoStep::Refusal::kNone && at_old.known)
      step.refusal = UndoStep::Refusal::kTaken;
    step.expected = now;
    if (step.refusal == UndoStep::Refusal::kNone) {
      after_steps[key(rename.new_name)] = EntryIdentity{};
      after_steps[key(rename.old_name)] = now;
    }
    steps.push_back(step);
  }
  return steps;
}

bool RestoreWasMade(const RecordedRename& rename, bool stable,
                    const std::function<EntryIdentity(std::string_view)>& look_up) {
  const EntryIdentity at_old = look_up(rename.old_name), at_new = look_up(rename.new_name);
  if (rename.outcome != RecordedRename::Outcome::kDone || !rename.identity.known)
    return at_old.known && !at_new.known;
  return SameEntry(at_old, rename.identity, stable) && !SameEntry(at_new, rename.identity, stable);
}

bool NamesFoldAlike(const PassRecord& pass, FoldName fold) {
  std::map<std::string, std::string_view, std::less<>> first_of;  // by folded name
  for (const RecordedRename& rename : pass.renames)
    for (const std::string_view name :
         {std::string_view(rename.old_name), std::string_view(rename.new_name)}) {
      const auto [at, made] = first_of.emplace(fold(name), name);
      if (!made && at->second != name) return true;
    }
  return false;
}

bool SameFolder(const EntryIdentity& a, const EntryIdentity& b, std::uint16_t unit) {
  if (!a.known || !b.known || a.kind != b.kind || a.device != b.device || a.serial != b.serial ||
      a.serial_high != b.serial_high)
    return false;
  return unit == 2 || (a.has_birth == b.has_birth && a.birth_seconds == b.birth_seconds &&
                       a.birth_nanoseconds == b.birth_nanoseconds);
}

RecordFit FitOfRecord(const PassRecord& pass, const EntryIdentity& folder,
                      const FolderMarks& marks) {
  const EntryIdentity& then = pass.folder;
  // A file system without lasting identities keys its folders by path; and
  // a record cut before its pass began tells no folder, and holds nothing.
  if (!pass.stable || pass.cut_before_start) return RecordFit::kThisFolder;
  if (then.serial != folder.serial || then.serial_high != folder.serial_high)
    return RecordFit::kAnotherFolder;
  if (pass.unit == 2)  // a file ID is the folder's alone: see SameFolder
    return then.device == folder.device ? RecordFit::kThisFolder : RecordFit::kAnotherFolder;
  if (then.has_birth != folder.has_birth ||
      (then.has_birth && (then.birth_seconds != folder.birth_seconds ||
                          then.birth_nanoseconds != folder.birth_nanoseconds)))
    return RecordFit::kAnotherFolder;
  if (then.device != folder.device)
    return then.has_birth ? RecordFit::kThisFolder : RecordFit::kAnotherFolder;
  // Version 1 recorded no marks: its folder is known by device and inode.
  const bool generations = pass.has_marks && pass.marks.has_generation && marks.has_generation;
  if (pass.has_marks && (pass.marks.file_system != marks.file_system ||
                         (generations && pass.marks.generation != marks.generation)))
    return RecordFit::kAnotherFolder;
  return then.has_birth || generations ? RecordFit::kThisFolder : RecordFit::kThisFolderUnverified;
}

std::string RefusalReason(const UndoStep& step, const RecordedRename& rename) {
  switch (step.refusal) {
    case UndoStep::Refusal::kNone: return {};
    case UndoStep::Refusal::kGone: return ShellQuote(rename.new_name) + " is gone";
    case UndoStep::Refusal::kTaken:
      return ShellQuote(step.holder.empty() ? rename.old_name : step.holder) + " is taken";
    case UndoStep::Refusal::kOtherEntry:
      return ShellQuote(rename.new_name) + " is another entry now";
    case UndoStep::Refusal::kNotMade: return "the pass was stopped before this rename";
    case UndoStep::Refusal::kUncheckable:
      return ShellQuote(rename.new_name) +
             " cannot be checked: the pass was cut short before its outcome, and without birth "
             "times a folder made anew here could hold it";
  }
  return {};
}

std::string HistoryRenames(const PassRecord& pass) {
  std::string lines;
  for (const RecordedRename& rename : pass.renames) {
    lines += "    " + ShellQuote(rename.old_name) + " -> " + ShellQuote(rename.new_name);
    if (rename.outcome == RecordedRename::Outcome::kFailed)
      lines += " (kept)";
    else if (rename.outcome == RecordedRename::Outcome::kPending && !rename.restored)
      lines += " (perhaps renamed: the pass was cut short)";
    if (rename.restored) lines += " (undone)";
    lines += '\n';
  }
  return lines;
}

std::string LocalTime(std::int64_t seconds) {
  char when[32] = "?";
  const std::time_t time = static_cast<std::time_t>(seconds);
  if (const std::tm* local = std::localtime(&time))
    std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", local);
  return when;
}

std::string HistoryLine(std::size_t number, const PassRecord& pass) {
  if (pass.cut_before_start)
    return std::to_string(number) + "  cut short before it began: nothing renamed\n";
  // A rename whose outcome the record lacks was made only if an undo has
  // since put it back; else no one knows, and the line says so.
  std::size_t made = 0, failed = 0, restored = 0, unknown = 0;
  for (const RecordedRename& rename : pass.renames) {
    switch (rename.outcome) {
      case RecordedRename::Outcome::kDone: ++made; break;
      case RecordedRename::Outcome::kFailed: ++failed; break;
      case RecordedRename::Outcome::kPending: ++(rename.restored ? made : unknown); break;
    }
    if (rename.restored) ++restored;
  }
  std::string line =
      std::to_string(number) + "  " + LocalTime(pass.started) + "  " + ShellQuote(pass.path) + "  ";
  if (pass.has_counts && pass.made == made && pass.again <= made) {
    // The pass's own closing line: its entries renamed, the second visits
    // apart, and kept as the preview counted them (a name taken, a device
    // name on Windows, a rename that failed).
    line += std::to_string(made - pass.again) + " renamed";
    if (pass.again > 0)
      line += " (" + std::to_string(pass.again) + " again, listed under the new name)";
    line += ", " + std::to_string(pass.kept) + " kept";
  } else {
    line += std::to_string(made) + " renamed";
    if (failed > 0) line += ", " + std::to_string(failed) + " kept";
  }
  if (unknown > 0) line += ", " + std::to_string(unknown) + " perhaps renamed";
  if (pass.stopped) line += ", stopped";
  if (!pass.finished) line += ", cut short";
  if (made > 0 && restored == made)
    line += ", undone";
  else if (restored > 0)
    line += ", " + std::to_string(restored) + " undone";
  return line + "\n";
}
