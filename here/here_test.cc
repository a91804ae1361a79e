// SPDX-License-Identifier: MIT
#include "here.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include "cli.h"
#include "here_names.h"
#include "here_records.h"

namespace {

using namespace std::string_literals;

TEST(HereTest, MendsTheArgumentExplorerGivesForADriveRoot) {
  EXPECT_EQ(MendFolderArgument(u"E:\""), u"E:\\");
  EXPECT_EQ(MendFolderArgument(u"C:\\Music\""), u"C:\\Music\\");
  EXPECT_EQ(MendFolderArgument(u"C:\\Music"), u"C:\\Music");
  EXPECT_EQ(MendFolderArgument(u"C:\\\u03a9\u03b4\u03ae a b&c %x% ^!(1)"),
            u"C:\\\u03a9\u03b4\u03ae a b&c %x% ^!(1)");
}

TEST(HereTest, TakesOnlyYesForAnAnswer) {
  for (const char* yes : {"y", "Y", "yes", "YES", "Yes\r\n", "y\n"})
    EXPECT_TRUE(SaysYes(yes)) << yes;
  for (const char* no : {"", "\n", "n", "no", "N\r\n", " y", "yes please", "ye", "j"})
    EXPECT_FALSE(SaysYes(no)) << no;
}

// One row for each way to start nametidy-here: whether it owns its console
// alone, whether its output is that console, and whether it waits.
TEST(HereTest, WaitsForEnterOnlyInAConsoleMadeForIt) {
  const struct {
    const char* started;
    bool owns_console_alone, output_is_console, waits;
  } rows[] = {
      {"by an Explorer verb or a double-click, in a window of its own", true, true, true},
      {"typed in cmd (--help, --version, --history, a tidy)", false, true, false},
      {"in a window of its own, its output to a file", true, false, false},
      {"typed in cmd, its output to a pipe; or with no console at all", false, false, false},
  };
  for (const auto& row : rows)
    EXPECT_EQ(WaitsBeforeClosing(row.owns_console_alone, row.output_is_console), row.waits)
        << row.started;
}

TEST(HereTest, AsksForTheCountOfRenames) {
  EXPECT_EQ(Question(1), "Rename 1 entry? [y/N] ");
  EXPECT_EQ(Question(12), "Rename 12 entries? [y/N] ");
}

// A folder as a map from names to the identities of the entries that bear
// them, for PlanUndo to look names up in.
struct FakeFolder {
  std::map<std::string, EntryIdentity, std::less<>> entries;
  EntryIdentity operator()(std::string_view name) const {
    const auto found = entries.find(name);
    return found == entries.end() ? EntryIdentity{} : found->second;
  }
};

EntryIdentity File(std::uint64_t serial) {
  EntryIdentity identity;
  identity.known = true;
  identity.kind = EntryKind::kFile;
  identity.serial = serial;
  identity.has_birth = true;
  identity.birth_seconds = 1700000000 + static_cast<std::int64_t>(serial);
  identity.size = serial * 10;
  return identity;
}

RecordedRename Made(std::string old_name, std::string new_name, std::uint64_t serial) {
  RecordedRename rename;
  rename.old_name = std::move(old_name);
  rename.new_name = std::move(new_name);
  rename.outcome = RecordedRename::Outcome::kDone;
  rename.identity = File(serial);
  return rename;
}

TEST(HereTest, UndoesLatestFirstSoThatEachNameIsFreeWhenItIsNeeded) {
  // 1 took the name a.mp3 that 2 gave up first; entry 3 was renamed twice.
  PassRecord pass;
  pass.renames = {Made("a-dsp.mp3", "a.mp3", 2), Made("x-dsp-ego.mp3", "x-dsp.mp3", 3),
                  Made("b.mp3", "a-dsp.mp3", 1), Made("x-dsp.mp3", "x.mp3", 3)};
  FakeFolder folder;
  folder.entries = {{"a.mp3", File(2)}, {"a-dsp.mp3", File(1)}, {"x.mp3", File(3)}};
  const std::vector<UndoStep> steps = PlanUndo(pass, std::cref(folder));
  ASSERT_EQ(steps.size(), 4u);
  std::vector<std::size_t> order;
  for (const UndoStep& step : steps) {
    EXPECT_EQ(step.refusal, UndoStep::Refusal::kNone) << step.index;
    EXPECT_FALSE(step.unverified);
    order.push_back(step.index);
  }
  EXPECT_EQ(order, (std::vector<std::size_t>{3, 2, 1, 0}));
}

TEST(HereTest, RefusesToUndoWhatCannotBeUndoneWithoutReplacing) {
  PassRecord pass;
  pass.renames = {Made("gone-dsp.mp3", "gone.mp3", 1), Made("taken-dsp.mp3", "taken.mp3", 2),
                  Made("other-dsp.mp3", "other.mp3", 3), Made("fine-dsp.mp3", "fine.mp3", 4)};
  FakeFolder folder;
  folder.entries = {{"taken.mp3", File(2)},
                    {"taken-dsp.mp3", File(9)},  // the old name taken
                    {"other.mp3", File(8)},      // another entry now
                    {"fine.mp3", File(4)}};
  std::map<std::size_t, UndoStep::Refusal> refusals;
  for (const UndoStep& step : PlanUndo(pass, std::cref(folder)))
    refusals[step.index] = step.refusal;
  EXPECT_EQ(refusals[0], UndoStep::Refusal::kGone);
  EXPECT_EQ(refusals[1], UndoStep::Refusal::kTaken);
  EXPECT_EQ(refusals[2], UndoStep::Refusal::kOtherEntry);
  EXPECT_EQ(refusals[3], UndoStep::Refusal::kNone);
  // Where identities do not last, another entry of the same kind, size and
  // time is taken for the one renamed, and said to be unverified.
  pass.stable = false;
  folder.entries["other.mp3"] = File(3);
  folder.entries["other.mp3"].serial = 77;
  for (const UndoStep& step : PlanUndo(pass, std::cref(folder)))
    if (step.index == 2) {
      EXPECT_EQ(step.refusal, UndoStep::Refusal::kNone);
      EXPECT_TRUE(step.unverified);
    }
}

// Without a birth time, an inode number freed is the next new entry's: it is
// taken for the entry renamed only where its kind, size and time match too,
// and then said to be unverified.
TEST(HereTest, MatchesAnEntryWithoutABirthTimeByItsContentToo) {
  PassRecord pass;
  pass.renames = {Made("a-dsp.mp3", "a.mp3", 1), Made("b-dsp.mp3", "b.mp3", 2)};
  for (RecordedRename& rename : pass.renames) rename.identity.has_birth = false;
  FakeFolder folder;
  folder.entries = {{"a.mp3", pass.renames[0].identity}, {"b.mp3", pass.renames[1].identity}};
  folder.entries["b.mp3"].size = 99;  // a new file, given the freed inode
  std::map<std::size_t, UndoStep> steps;
  for (const UndoStep& step : PlanUndo(pass, std::cref(folder))) steps[step.index] = step;
  EXPECT_EQ(steps[0].refusal, UndoStep::Refusal::kNone);
  EXPECT_TRUE(steps[0].unverified);
  EXPECT_EQ(steps[1].refusal, UndoStep::Refusal::kOtherEntry);
}

// A folder that folds case takes a name that an earlier step frees to be
// free under any case.
TEST(HereTest, FreesANameAsAFolderThatFoldsCaseComparesIt) {
  PassRecord pass;
  pass.renames = {Made("Q r-dsp.mp3", "Q r.mp3", 1), Made("q_R-dsp-ego.mp3", "q R-dsp.mp3", 2)};
  const auto fold = [](std::string_view name) {
    std::string folded(name);
    for (char& c : folded)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return folded;
  };
  FakeFolder folder;  // as it looks names up: by the folded name
  folder.entries = {{fold("Q r.mp3"), File(1)}, {fold("q R-dsp.mp3"), File(2)}};
  const auto look_up = [&](std::string_view name) { return folder(fold(name)); };
  std::map<std::size_t, UndoStep::Refusal> refusals;
  for (const UndoStep& step : PlanUndo(pass, look_up, +fold)) refusals[step.index] = step.refusal;
  EXPECT_EQ(refusals[1], UndoStep::Refusal::kNone);
  EXPECT_EQ(refusals[0], UndoStep::Refusal::kNone);
  refusals.clear();
  for (const UndoStep& step : PlanUndo(pass, look_up)) refusals[step.index] = step.refusal;
  EXPECT_EQ(refusals[0], UndoStep::Refusal::kTaken);  // case counted: the freed name looks taken
  // Only names that differ in case only make the folding matter.
  EXPECT_TRUE(NamesFoldAlike(pass, +fold));
  pass.renames[1] = Made("z_R-dsp-ego.mp3", "z R-dsp.mp3", 2);
  EXPECT_FALSE(NamesFoldAlike(pass, +fold));
}

// A record is the folder's where the folder bears the numbers it was made
// for: one row per way a folder can bear the key's numbers and not be it.
TEST(HereTest, TakesARecordForTheFolderItWasMadeForOnly) {
  const EntryIdentity folder = [] {
    EntryIdentity identity = File(7);
    identity.kind = EntryKind::kDirectory;
    identity.device = 0x803;
    return identity;
  }();
  const FolderMarks marks{.file_system = 0xABCD, .has_generation = true, .generation = 5};
  const auto record = [&](auto change) {
    PassRecord pass;
    pass.folder = folder;
    pass.has_marks = true;
    pass.marks = marks;
    change(pass);
    return pass;
  };
  const auto no_birth = [](PassRecord& pass) { pass.folder.has_birth = false; };
  const auto neither = [&](PassRecord& pass) { no_birth(pass), pass.marks.has_generation = false; };
  EntryIdentity folder_no_birth = folder;
  folder_no_birth.has_birth = false;
  const struct {
    const char* what;
    PassRecord pass;
    const EntryIdentity& now;
    RecordFit fit;
  } cases[] = {
      {"made here", record([](PassRecord&) {}), folder, RecordFit::kThisFolder},
      {"made anew at the inode", record([](PassRecord& p) { p.folder.birth_seconds -= 60; }),
       folder, RecordFit::kAnotherFolder},
      {"another drive of the number", record([](PassRecord& p) { p.marks.file_system = 1; }),
       folder, RecordFit::kAnotherFolder},
      {"another drive, no birth times",
       record([&](PassRecord& p) { neither(p), p.marks.file_system = 1; }), folder_no_birth,
       RecordFit::kAnotherFolder},
      {"no birth times, the generation", record(no_birth), folder_no_birth, RecordFit::kThisFolder},
      {"no birth times, made anew at the inode",
       record([&](PassRecord& p) { no_birth(p), p.marks.generation = 6; }), folder_no_birth,
       RecordFit::kAnotherFolder},
      {"no birth times, no generation", record(neither), folder_no_birth,
       RecordFit::kThisFolderUnverified},
      {"a birth time on one side only", record(no_birth), folder, RecordFit::kAnotherFolder},
      {"taken over from another number", record([](PassRecord& p) { p.folder.device = 0x804; }),
       folder, RecordFit::kThisFolder},
      {"another number, no birth times",
       record([&](PassRecord& p) { no_birth(p), p.folder.device = 0x804; }), folder_no_birth,
       RecordFit::kAnotherFolder},
      {"version 1, no marks",
       record([](PassRecord& p) { p.has_marks = false, p.marks = FolderMarks{}; }), folder,
       RecordFit::kThisFolder},
      {"version 1, no birth times",
       record([&](PassRecord& p) { no_birth(p), p.has_marks = false, p.marks = FolderMarks{}; }),
       folder_no_birth, RecordFit::kThisFolderUnverified},
      {"cut before it began",
       record([](PassRecord& p) { p = PassRecord{}, p.cut_before_start = true; }), folder,
       RecordFit::kThisFolder},
  };
  for (const auto& c : cases) EXPECT_EQ(FitOfRecord(c.pass, c.now, marks), c.fit) << c.what;
  // Windows: a file ID is never given again, and Wine reports a folder's
  // last change as its creation time.
  for (const auto& c : cases) {
    PassRecord windows = c.pass;
    windows.unit = 2;
    EntryIdentity changed = c.now;
    changed.birth_seconds += 5;
    const bool same_numbers = c.pass.cut_before_start || (c.pass.folder.device == folder.device &&
                                                          c.pass.folder.serial == folder.serial);
    EXPECT_EQ(FitOfRecord(windows, changed, {.file_system = marks.file_system}),
              same_numbers ? RecordFit::kThisFolder : RecordFit::kAnotherFolder)
        << c.what;
  }
}

TEST(HereTest, JudgesARenameWithoutItsOutcomeByItsNames) {
  PassRecord pass;
  RecordedRename made = Made("a-dsp.mp3", "a.mp3", 1), not_made = Made("b-dsp.mp3", "b.mp3", 2);
  made.outcome = not_made.outcome = RecordedRename::Outcome::kPending;
  pass.renames = {made};
  FakeFolder folder;
  folder.entries = {{"a.mp3", File(1)}};
  std::vector<UndoStep> steps = PlanUndo(pass, std::cref(folder));
  ASSERT_EQ(steps.size(), 1u);
  EXPECT_EQ(steps[0].refusal, UndoStep::Refusal::kNone);
  EXPECT_TRUE(steps[0].unverified);
  pass.renames = {not_made};
  folder.entries = {{"b-dsp.mp3", File(2)}};  // killed before the rename
  steps = PlanUndo(pass, std::cref(folder));
  EXPECT_EQ(steps[0].refusal, UndoStep::Refusal::kNotMade);
  // In a folder known by its inode alone, the names could be a new
  // folder's: only a rename whose outcome was recorded is checked and made.
  pass.renames = {made};
  folder.entries = {{"a.mp3", File(1)}};
  steps = PlanUndo(pass, std::cref(folder), nullptr, false);
  EXPECT_EQ(steps[0].refusal, UndoStep::Refusal::kUncheckable);
}

// A rename back that an undo was cut short after asking for: made where the
// entry bears the old name and not the new, by its identity where the record
// holds one, else by the names alone.
TEST(HereTest, TellsWhetherARenameBackCutShortWasMade) {
  RecordedRename by_names = Made("a-dsp.mp3", "a.mp3", 1);
  by_names.outcome = RecordedRename::Outcome::kPending;
  const RecordedRename by_identity = Made("a-dsp.mp3", "a.mp3", 1);
  const struct {
    const char* what;
    const RecordedRename& rename;
    std::map<std::string, EntryIdentity, std::less<>> entries;
    bool made;
  } cases[] = {
      {"by names, back", by_names, {{"a-dsp.mp3", File(5)}}, true},
      {"by names, not yet", by_names, {{"a.mp3", File(5)}}, false},
      {"by names, both borne", by_names, {{"a-dsp.mp3", File(5)}, {"a.mp3", File(6)}}, false},
      {"by names, neither", by_names, {}, false},
      {"by identity, back", by_identity, {{"a-dsp.mp3", File(1)}}, true},
      {"by identity, another entry", by_identity, {{"a-dsp.mp3", File(5)}}, false},
      {"by identity, not yet", by_identity, {{"a-dsp.mp3", File(5)}, {"a.mp3", File(1)}}, false},
  };
  for (const auto& c : cases) {
    FakeFolder folder;
    folder.entries = c.entries;
    EXPECT_EQ(RestoreWasMade(c.rename, true, std::cref(folder)), c.made) << c.what;
  }
}

// A folder is known by its numbers, and on POSIX (unit 1) by its birth time
// too; Windows (unit 2) leaves the creation time out.
TEST(HereTest, TellsTheSameFolderByItsNumbers) {
  const EntryIdentity folder = File(7);
  EntryIdentity born_later = folder, other_device = folder;
  born_later.birth_seconds += 5;
  other_device.device = 9;
  const struct {
    const char* what;
    const EntryIdentity& now;
    std::uint16_t unit;
    bool same;
  } cases[] = {
      {"itself", folder, 1, true},
      {"itself on Windows", folder, 2, true},
      {"born later", born_later, 1, false},
      {"born later on Windows", born_later, 2, true},
      {"another device on Windows", other_device, 2, false},
      {"unknown", EntryIdentity{}, 2, false},
  };
  for (const auto& c : cases) EXPECT_EQ(SameFolder(c.now, folder, c.unit), c.same) << c.what;
}

// A record whose names are another system's is refused, not read as this
// one's.
TEST(HereTest, RefusesARecordOfAnotherSystem) {
  const std::string path =
      (std::filesystem::temp_directory_path() / "here_test_other_system.pass").string();
  EntryBuffer buffer;
  buffer.Begin(1766570000, 1, true, File(2), {}, "/m");
  {
    std::ofstream out(path, std::ios::binary);
    out << RecordPreamble(kRecordUnit == 1 ? 2 : 1) << buffer.bytes();
  }
  std::filesystem::permissions(
      path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  std::string failure;
  try {
    ReadPass(path);
  } catch (const Failure& refused) {
    failure = refused.message;
  }
  std::remove(path.c_str());
  EXPECT_EQ(failure, path + " is a record of nametidy-here on another system; it is left as it is");
}

TEST(HereTest, CountsARenameWithoutItsOutcomeAsMadeOnlyOnceItIsUndone) {
  PassRecord pass;
  pass.path = "/music";
  RecordedRename cut = Made("b-dsp.mp3", "b.mp3", 2);
  cut.outcome = RecordedRename::Outcome::kPending;
  pass.renames = {Made("a-dsp.mp3", "a.mp3", 1), cut};
  const auto counts = [&] {
    const std::string line = HistoryLine(1, pass);
    return line.substr(line.find("/music") + 8);
  };
  EXPECT_EQ(counts(), "1 renamed, 1 perhaps renamed, cut short\n");
  pass.renames[0].restored = true;
  EXPECT_EQ(counts(), "1 renamed, 1 perhaps renamed, cut short, undone\n");
  pass.renames[1].restored = true;
  EXPECT_EQ(counts(), "2 renamed, cut short, undone\n");
  pass.finished = true;
  pass.renames[0].outcome = RecordedRename::Outcome::kFailed;
  pass.renames[0].restored = false;
  EXPECT_EQ(counts(), "1 renamed, 1 kept, undone\n");
  PassRecord never_begun;
  never_begun.cut = never_begun.cut_before_start = true;
  EXPECT_EQ(HistoryLine(3, never_begun), "3  cut short before it began: nothing renamed\n");
}

TEST(HereTest, ListsEachRenameOfAPassWithWhatCameOfIt) {
  PassRecord pass;
  RecordedRename kept = Made("c-dsp.mp3", "c.mp3", 3), cut = Made("d_x.mp3", "d x.mp3", 4);
  kept.outcome = RecordedRename::Outcome::kFailed;
  cut.outcome = RecordedRename::Outcome::kPending;
  pass.renames = {Made("a-dsp.mp3", "a.mp3", 1), Made("b_1.mp3", "b 1.mp3", 2), kept, cut};
  pass.renames[1].restored = true;
  EXPECT_EQ(HistoryRenames(pass),
            "    a-dsp.mp3 -> a.mp3\n"
            "    b_1.mp3 -> 'b 1.mp3' (undone)\n"
            "    c-dsp.mp3 -> c.mp3 (kept)\n"
            "    d_x.mp3 -> 'd x.mp3' (perhaps renamed: the pass was cut short)\n");
  pass.renames[3].restored = true;  // made after all: an undo put it back
  EXPECT_EQ(HistoryRenames(pass).substr(HistoryRenames(pass).rfind("    d_x")),
            "    d_x.mp3 -> 'd x.mp3' (undone)\n");
}

TEST(HereTest, TellsWhatChangedBetweenTwoListings) {
  const std::vector<ListedEntry> before = {
      {".", 1}, {"..", 2}, {"Cover-dsp.jpg", 10}, {"Song-dsp.mp3", 11}, {"same.txt", 12}};
  const std::vector<ListedEntry> after = {
      {".", 1}, {"..", 2}, {"New-dsp.mp3", 13}, {"Song-dsp.mp3", 14}, {"same.txt", 12}};
  const std::vector<std::string> changes = DescribeChanges(CompareListings(before, after));
  EXPECT_EQ(changes, (std::vector<std::string>{"Cover-dsp.jpg is gone", "New-dsp.mp3 is new",
                                               "Song-dsp.mp3 was replaced"}));
  EXPECT_EQ(ChangesLine(changes),
            "changed while you answered: Cover-dsp.jpg is gone; New-dsp.mp3 is new; "
            "Song-dsp.mp3 was replaced\n");
  EXPECT_EQ(ChangesLine(changes, 1),
            "changed while you answered: Cover-dsp.jpg is gone; and 2 more\n");
}

// Listings that begin or end alike are compared only where they differ; the
// order of a listing is no change, and a name that moved to the other end
// is still the same entry.
TEST(HereTest, ComparesListingsWhateverTheirOrder) {
  const std::vector<ListedEntry> before = {{"a", 1}, {"b", 2}, {"c", 3}, {"d", 4}, {"e", 5}};
  EXPECT_TRUE(CompareListings(before, before).empty());
  EXPECT_TRUE(
      CompareListings(before, std::vector<ListedEntry>(before.rbegin(), before.rend())).empty());
  EXPECT_TRUE(CompareListings({}, {}).empty());
  const std::vector<ListedEntry> moved = {{"b", 2}, {"c", 3}, {"x", 9}, {"e", 5}, {"a", 1}};
  EXPECT_EQ(DescribeChanges(CompareListings(before, moved)),
            (std::vector<std::string>{"d is gone", "x is new"}));
  const std::vector<ListedEntry> replaced_at_ends = {{"a", 7}, {"b", 2}, {"c", 3},
                                                     {"d", 4}, {"e", 8}, {"f", 6}};
  EXPECT_EQ(DescribeChanges(CompareListings(before, replaced_at_ends)),
            (std::vector<std::string>{"a was replaced", "e was replaced", "f is new"}));
  EXPECT_EQ(DescribeChanges(CompareListings(before, {})).size(), before.size());
  EXPECT_EQ(DescribeChanges(CompareListings({}, before)).size(), before.size());
}

// A digest tells two listings of the same entries apart from any other,
// in whatever order the folder lists them.
TEST(DigestOfListingTest, IsTheSameForTheSameEntriesAndOnlyForThem) {
  const std::vector<ListedEntry> listing = {{"a.mp3", 1}, {"b.mp3", 2}, {"c.mp3", 3}};
  const ListingDigest digest = DigestOfListing(listing);
  EXPECT_EQ(DigestOfListing(std::vector<ListedEntry>{{"c.mp3", 3}, {"a.mp3", 1}, {"b.mp3", 2}}),
            digest);
  const std::vector<std::vector<ListedEntry>> others = {
      {{"a.mp3", 1}, {"b.mp3", 2}},                              // one gone
      {{"a.mp3", 1}, {"b.mp3", 2}, {"c.mp3", 3}, {"d.mp3", 4}},  // one new
      {{"a.mp3", 1}, {"b.mp3", 2}, {"c.mp3", 9}},                // replaced under its name
      {{"a.mp3", 1}, {"b.mp3", 2}, {"C.mp3", 3}},                // renamed
      {{"a.mp3", 2}, {"b.mp3", 1}, {"c.mp3", 3}},                // two swapped their names
      {{"a.mp3", 1}, {"a.mp3", 1}, {"c.mp3", 3}},
  };
  for (const std::vector<ListedEntry>& other : others)
    EXPECT_FALSE(DigestOfListing(other) == digest) << testing::PrintToString(other.size());
}

}  // namespace
