// SPDX-License-Identifier: MIT
// nametidy-here: what the Explorer verbs run on a folder. It shows the
// preview, asks, and on yes makes the pass there, shows what was renamed
// and what was kept, and records the renames. The parts that decide are
// here, as pure functions; the program's steps (tidy.cc, undo.cc,
// history.cc) run them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "entry_identity.h"
#include "record.h"

// The folder given as the one argument of a command line split the way the
// C runtime splits it, mended where the split went wrong: Explorer passes a
// drive root as "E:\", which splits as E:" (the backslash escapes the
// quote), and a folder that ends in a backslash likewise.
std::u16string MendFolderArgument(std::u16string argument);

// Whether `answer`, one line of standard input (with or without its CR LF),
// says yes: "y" or "yes" in any case. Anything else says no.
bool SaysYes(std::string_view answer);

// The question asked before a pass of `count` renames; and before a run of
// `count` renames in `folders` folders.
std::string Question(std::size_t count);
std::string Question(std::size_t count, std::size_t folders);

// Whether to wait for Enter before ending: only in a console made for the
// program, which it owns alone (an Explorer verb's window, a double-click's)
// and whose window shows its output; never in a console that the user typed
// the command in, nor where the output goes to a file or a pipe.
bool WaitsBeforeClosing(bool owns_console_alone, bool output_is_console);

// What nametidy-here tells of a folder that changed between the preview
// and the pass, and what an undo would and would not restore. Pure, as the
// rest of this file.

// An entry as a listing saw it: its name and the file serial listed with it
// (0 where the platform lists none).
struct ListedEntry {
  std::string_view name;
  std::uint64_t serial = 0;
};

// An entry that one listing of a folder holds and the next does not, or a
// name that another entry bears in the next ("." and ".." aside).
struct ListingChange {
  enum class Kind { kGone, kNew, kReplaced };
  Kind kind;
  std::string_view name;
};

// What changed from the listing `before` to `after`, in the order of the
// names. Two listings of a folder that did not change hold the same
// entries in the same order, and the entries that begin and end both alike
// are passed over without sorting, so that a large folder costs a compare.
std::vector<ListingChange> CompareListings(std::span<const ListedEntry> before,
                                           std::span<const ListedEntry> after);

// What a listing held, in 128 bits: the same for two listings of the same
// entries under the same names (by file serial, where the platform lists
// one), in any order; else different, but for a chance of 2^-64 or so. A
// tree's folders are each kept as one, in place of their listings.
struct ListingDigest {
  std::uint64_t count = 0, sum = 0, mixed = 0;
  bool operator==(const ListingDigest&) const = default;
};
ListingDigest DigestOfListing(std::span<const ListedEntry> entries);

// The changes in words: "NAME is gone", "NAME is new", "NAME was replaced"
// (another entry under the same name), names quoted as shown.
std::vector<std::string> DescribeChanges(const std::vector<ListingChange>& changes);

// The line that reports `changes`, with its newline, naming at most
// `shown` of them: "changed while you answered: a is gone; b is new".
std::string ChangesLine(const std::vector<std::string>& changes, std::size_t shown = 10);

// One rename back of an undo, or why it is not made.
struct UndoStep {
  enum class Refusal { kNone, kGone, kTaken, kOtherEntry, kNotMade, kUncheckable };
  std::size_t index = 0;  // of the rename in its pass
  Refusal refusal = Refusal::kNone;
  bool unverified = false;  // the entry could only be matched loosely
  EntryIdentity expected;   // the entry to rename back, as found
  std::string holder;       // kTaken: the name its bearer bears, where the
                            // folder folds case (else empty: the old name)
};

// The steps that undo what is left of `pass`, latest rename first, each
// judged on the folder as the steps before it would leave it. `look_up`
// tells the identity of the entry that bears a name now (known false where
// none does). A rename back is made only if the entry that bears the new
// name is the one renamed (by identity where `pass.stable`, else by kind,
// size and time: unverified; by identity, kind, size and time where the
// file system keeps no birth time: unverified too) and the old name is
// free. A rename whose outcome the record lacks (the pass was cut short) is
// judged by the names alone: unverified, and not made where its entry still
// bears the old name; and not at all where the folder itself is matched
// loosely (`folder_verified` false: RecordFit::kThisFolderUnverified), since
// nothing would then tell that entry from one of a folder made anew (a
// refusal of kUncheckable). Where the folder takes names that differ in
// case only for one, `fold` gives the key it takes them by, so that a name
// that an earlier step frees is free for a later one under any case.
using FoldName = std::string (*)(std::string_view name);
std::vector<UndoStep> PlanUndo(const PassRecord& pass,
                               const std::function<EntryIdentity(std::string_view)>& look_up,
                               FoldName fold = nullptr, bool folder_verified = true);

// Whether `a` and `b` are the identities of one folder, whatever changed in
// it, for a record whose names have `unit` bytes a unit (1 POSIX, 2
// Windows). On POSIX by device, inode and birth time where known: a freed
// inode number is given to the next entry made, a birth time is not. On
// Windows by volume serial and file ID, which NTFS and ReFS never give a new
// entry again (NTFS counts each reuse of a slot of its file table in the ID);
// the creation time is left out, since Wine reports the time of a folder's
// last change for it.
bool SameFolder(const EntryIdentity& a, const EntryIdentity& b, std::uint16_t unit);

// Whether the rename back of `rename`, which an undo cut short had asked
// for (its record ends in that 'R'), was made: the entry renamed (by its
// identity, or where the record lacks it by the names alone) bears the old
// name again, and not the new one.
bool RestoreWasMade(const RecordedRename& rename, bool stable,
                    const std::function<EntryIdentity(std::string_view)>& look_up);

// Whether two names of `pass` that differ are one under `fold`: the only
// case in which folding names changes PlanUndo's steps.
bool NamesFoldAlike(const PassRecord& pass, FoldName fold);

// What a record kept under a folder's key (its device and inode) is to the
// folder that bears those numbers now, with the marks `marks`
// (MarksOfFolder). Folders of one key are told apart by their birth times
// (POSIX), and by the marks where the record has them: the file system
// tells another drive that was given the device number of this one, the
// generation a folder made anew at the inode where there is no birth time.
enum class RecordFit {
  kThisFolder,
  kThisFolderUnverified,  // neither has a birth time nor a generation: a
                          // folder made anew at this inode could not be told
                          // from it
  kAnotherFolder,         // a folder that bore these numbers before
};
// A record of another device number is this folder's only where it was
// taken over from that number (by inode and birth time, both known).
RecordFit FitOfRecord(const PassRecord& pass, const EntryIdentity& folder,
                      const FolderMarks& marks);

// Why a step is refused, in words, as its line shows it within parentheses:
// "song.mp3 is gone", "old.mp3 is taken", "song.mp3 is another entry now",
// "the pass was stopped before this rename", "new.mp3 cannot be checked:
// ...".
std::string RefusalReason(const UndoStep& step, const RecordedRename& rename);

// The local time of `seconds` (Unix), as --history shows it:
// "2026-12-24 10:33:20".
std::string LocalTime(std::int64_t seconds);

// The line of --history for the pass `number` of the folder: when, where,
// the renames made, those that failed (kept, in the preview's words) and
// the one a cut left without its outcome (perhaps renamed), and whether it
// was stopped, cut short or undone; or that it was cut short before it began. A
// pass that ended says its own closing line's counts, where its record
// holds them.
std::string HistoryLine(std::size_t number, const PassRecord& pass);

// The lines of --history under a pass's line: each rename the pass asked
// for, old name and new, and what came of it where that was not the rename
// itself: kept (it failed), perhaps renamed (a cut left it without its
// outcome), undone. The record in words, for whoever reads it.
std::string HistoryRenames(const PassRecord& pass);
