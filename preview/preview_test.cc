// SPDX-License-Identifier: MIT
#include "preview.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "preview_lines.h"

namespace {

using Outcome = PreviewLine::Outcome;

// The outcome for each name, in order.
std::vector<Outcome> Outcomes(const std::vector<std::string>& names, NameFold fold = nullptr) {
  std::vector<Outcome> outcomes;
  for (const Line& line : Preview(names, fold)) outcomes.push_back(line.outcome);
  return outcomes;
}

TEST(PreviewPassTest, TellsRenamedKeptAndCleanEntries) {
  const std::vector<Line> lines = Preview({"a_b.mp3", "clean.mp3", "c-dsp.mp3", "c.mp3"});
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].outcome, Outcome::kRenamed);
  EXPECT_EQ(lines[0].new_name, "a b.mp3");
  EXPECT_EQ(lines[1].outcome, Outcome::kClean);
  EXPECT_EQ(lines[2].outcome, Outcome::kKept);  // c.mp3 exists
  EXPECT_EQ(lines[2].new_name, "c.mp3");
  EXPECT_EQ(lines[3].outcome, Outcome::kClean);
}

// nametidy-here keeps the entry that holds its records, and the name it
// keeps is then taken for the renames after it.
TEST(PreviewPassTest, KeepsTheNameItIsToldToHold) {
  NameTable names;
  for (const char* name : {"app_state.d", "app state-dsp.d", "x_y.mp3"}) names.Add(name);
  std::vector<PreviewLine::Kept> kept;
  std::vector<Outcome> outcomes;
  const std::string held[] = {"app_state.d"};
  PreviewPass(names, {.held = held}, [&](const PreviewLine& line) {
    outcomes.push_back(line.outcome);
    kept.push_back(line.kept);
    if (line.kept == PreviewLine::Kept::kHeld) {
      EXPECT_EQ(KeptReason(line), "holds nametidy-here's records");
    }
  });
  EXPECT_EQ(outcomes, (std::vector{Outcome::kKept, Outcome::kRenamed, Outcome::kRenamed}));
  EXPECT_EQ(kept[0], PreviewLine::Kept::kHeld);
  // Without it, the first takes the name the second would.
  EXPECT_EQ(Outcomes({"app_state.d", "app state-dsp.d", "x_y.mp3"}),
            (std::vector{Outcome::kRenamed, Outcome::kKept, Outcome::kRenamed}));
}

TEST(PreviewPassTest, FollowsTheOrderOfTheSearch) {
  // Two names cleaning to one free name: the first takes it.
  EXPECT_EQ(Outcomes({"a_b.x", "a b-dsp.x"}), (std::vector{Outcome::kRenamed, Outcome::kKept}));
  EXPECT_EQ(Outcomes({"a b-dsp.x", "a_b.x"}), (std::vector{Outcome::kRenamed, Outcome::kKept}));
  // x-dsp.mp3 is the cleaned name of x-dsp-ego.mp3: free once x-dsp.mp3
  // has been renamed, taken before.
  EXPECT_EQ(Outcomes({"x-dsp.mp3", "x-dsp-ego.mp3"}),
            (std::vector{Outcome::kRenamed, Outcome::kRenamed}));
  EXPECT_EQ(Outcomes({"x-dsp-ego.mp3", "x-dsp.mp3"}),
            (std::vector{Outcome::kKept, Outcome::kRenamed}));
}

TEST(PreviewPassTest, RenamesEveryEntryOfALargeDirectory) {
  // Each rename takes one more slot of the set of names in use, for the new
  // name, so a directory renamed whole needs twice the room it starts with.
  std::vector<std::string> listed;
  for (int i = 0; i < 1000; ++i) listed.push_back(std::to_string(i) + "-dsp.mp3");
  const std::vector<Outcome> outcomes = Outcomes(listed);
  EXPECT_EQ(outcomes, std::vector<Outcome>(listed.size(), Outcome::kRenamed));
}

TEST(PreviewPassTest, CountsTheDirectoryAndItsParentAsTakenButDoesNotListThem) {
  EXPECT_EQ(Outcomes({".", "-dsp.", "..", "-dsp.-dsp."}),
            (std::vector{Outcome::kKept, Outcome::kKept}));
}

TEST(PreviewPassTest, SaysWhatASecondVisitWouldDo) {
  const std::vector<Line> lines = Preview({"x-dsp-ego.mp3", "y-ego-dsp.mp3", "z_-dsp-ego.mp3"});
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].new_name, "x-dsp.mp3");
  EXPECT_EQ(lines[0].further, std::vector<std::string>{"x.mp3"});
  EXPECT_EQ(lines[1].new_name, "y.mp3");
  EXPECT_TRUE(lines[1].further.empty());  // already clean
  EXPECT_EQ(lines[2].further, std::vector<std::string>{"z .mp3"});
}

TEST(PreviewPassTest, TakesNamesToBeOneWhereTheDirectoryFoldsCase) {
  EXPECT_EQ(Outcomes({"Song-dsp.mp3", "SONG.MP3"}),
            (std::vector{Outcome::kRenamed, Outcome::kClean}));
  EXPECT_EQ(Outcomes({"Song-dsp.mp3", "SONG.MP3"}, AsciiUpper),
            (std::vector{Outcome::kKept, Outcome::kClean}));
  // A name taken by an earlier rename, and one freed by it, under folding.
  EXPECT_EQ(Outcomes({"A-dsp.x", "a-ego.x"}, AsciiUpper),
            (std::vector{Outcome::kRenamed, Outcome::kKept}));
  EXPECT_EQ(Outcomes({"X-DSP.m", "x-dsp-ego.m"}, AsciiUpper),
            (std::vector{Outcome::kRenamed, Outcome::kRenamed}));
}

TEST(PreviewPassTest, KeepsNamesTooLongForThePassWithTheirReason) {
  // Up to 255 bytes the pass holds a name whole; up to 259 its search still
  // yields it; beyond, the search may end there.
  const struct {
    std::size_t length;
    Outcome outcome;
    const char* reason;  // of a kept one
  } kCases[] = {
      {255, Outcome::kRenamed, ""},
      {256, Outcome::kKept, "longer than the 255 bytes that nametidy holds of a name"},
      {259, Outcome::kKept, "longer than the 255 bytes that nametidy holds of a name"},
      {260, Outcome::kKept,
       "too long for nametidy's search, which may end its pass here: the entries listed after it "
       "may keep their names"},
      {300, Outcome::kKept,
       "too long for nametidy's search, which may end its pass here: the entries listed after it "
       "may keep their names"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.length);
    const std::string name = std::string(c.length - 8, 'x') + "-dsp.mp3";
    NameTable names;
    names.Add(name);
    int visits = 0;
    PreviewPass(names, {}, [&](const PreviewLine& line) {
      ++visits;
      EXPECT_EQ(line.outcome, c.outcome);
      EXPECT_EQ(line.old_name, name);  // whole, as the listing shows it
      if (c.outcome == Outcome::kKept) {
        EXPECT_EQ(KeptReason(line), c.reason);
      }
    });
    EXPECT_EQ(visits, 1);
  }
}

TEST(KeptReasonTest, SaysEachReasonInWords) {
  using Kept = PreviewLine::Kept;
  const auto kept = [](Kept why, RenameFault fault = {}, std::string_view holder = {},
                       std::string_view holder_old = {}) {
    PreviewLine line{};
    line.outcome = Outcome::kKept;
    line.kept = why;
    line.refused = fault;
    line.old_name = "old name-dsp.";
    line.new_name = "new.";
    line.holder_name = holder;
    line.holder_old_name = holder_old;
    return line;
  };
  const auto refused = [&](NameFault fault, bool in_new_name, char16_t character = 0) {
    return kept(Kept::kRefused, {fault, in_new_name, character});
  };
  const struct {
    PreviewLine line;
    const char* reason;
  } kCases[] = {
      {kept(Kept::kTaken), "new. exists"},
      {kept(Kept::kTaken, {}, "NEW."), "NEW. exists"},
      {kept(Kept::kTaken, {}, "new.", "a b-ego."), "'a b-ego.' takes new. first"},
      {kept(Kept::kTooLong), "longer than the 255 bytes that nametidy holds of a name"},
      {kept(Kept::kUnsearchable),
       "too long for nametidy's search, which may end its pass here: the entries listed after it "
       "may keep their names"},
      {refused(NameFault::kReservedCharacter, false, u'*'),
       "Windows cannot address a name that holds '*'"},
      {refused(NameFault::kReservedCharacter, true, u':'),
       "Windows cannot address the new name that holds :"},
      {refused(NameFault::kControlCharacter, false, u'\n'),
       "Windows cannot address a name that holds a control character"},
      {refused(NameFault::kControlCharacter, true, u'\t'),
       "Windows cannot address the new name that holds a control character"},
      {refused(NameFault::kEndsInSpace, false),
       "Windows cannot address a name that ends in a space"},
      {refused(NameFault::kEndsInSpace, true),
       "Windows cannot address the new name that ends in a space"},
      {refused(NameFault::kEndsInDot, false), "Windows cannot address a name that ends in a dot"},
      {refused(NameFault::kEndsInDot, true),
       "Windows cannot address the new name that ends in a dot"},
      {refused(NameFault::kDeviceName, false), "'old name-dsp.' is a device name on Windows"},
      {refused(NameFault::kDeviceName, true), "new. is a device name on Windows"},
      {refused(NameFault::kEmpty, true),
       "nothing is left of the new name once Windows drops its trailing spaces and dots"},
      {refused(NameFault::kDotName, false), "Windows takes 'old name-dsp.' for a folder"},
      {refused(NameFault::kDotName, true), "Windows takes new. for a folder"},
      {refused(NameFault::kUnderscoreInCharacter, false),
       "a character of the name ends in the byte of '_' in this code page, and the cleaning would "
       "break it"},
      {refused(NameFault::kUndecodable, false), "Windows cannot read a name in its code page"},
      {refused(NameFault::kUndecodable, true), "Windows cannot read the new name in its code page"},
      {refused(NameFault::kNone, false), "Windows refuses the rename"},
  };
  for (const auto& c : kCases) EXPECT_EQ(KeptReason(c.line), c.reason);
}

TEST(PreviewPassTest, KeepsANameWithNoExactFormAndRenamesTheEntryItsLookAlikeNames) {
  // As code page 1252 lists Ａ-dsp.txt, Ā_b.mp3 and Ω-dsp.txt: by their
  // best fit, which no entry bears but A-dsp.txt; the pass's visit of
  // Ａ-dsp.txt renames that entry, if it comes first.
  const auto preview = [](bool look_alike_first) {
    NameTable names;
    if (!look_alike_first) names.Add("A-dsp.txt");
    names.AddWithoutExactForm("A-dsp.txt", "\xef\xbc\xa1-dsp.txt");
    names.AddWithoutExactForm("A_b.mp3", "\xc4\x80_b.mp3");
    names.AddWithoutExactForm("O-dsp.txt", "\xce\xa9-dsp.txt");
    if (look_alike_first) names.Add("A-dsp.txt");
    std::vector<std::string> shown;
    PreviewPass(names, {.fold = AsciiUpper, .code_page = 1252}, [&](const PreviewLine& line) {
      const bool kept = line.outcome == Outcome::kKept;
      std::string said = kept ? "kept " : "rename ";
      said.append(line.own_name.empty() ? line.old_name : line.own_name).append(" ");
      said.append(line.new_name).append(" ").append(line.holder_name).append("|");
      said.append(line.renamed_by);
      if (kept) said.append("|").append(KeptReason(line));
      shown.push_back(said);
    });
    return shown;
  };
  EXPECT_EQ(preview(true),
            (std::vector<std::string>{
                "kept \xef\xbc\xa1-dsp.txt A.txt A-dsp.txt||no exact form in code page 1252; its "
                "visit renames A-dsp.txt to A.txt",
                "kept \xc4\x80_b.mp3 A b.mp3 ||no exact form in code page 1252",
                "kept \xce\xa9-dsp.txt O.txt ||no exact form in code page 1252",
                "rename A-dsp.txt A.txt |\xef\xbc\xa1-dsp.txt",
            }));
  EXPECT_EQ(preview(false)[0], "rename A-dsp.txt A.txt |");
  EXPECT_EQ(preview(false)[1], "kept \xef\xbc\xa1-dsp.txt A.txt ||no exact form in code page 1252");
}

TEST(NameTableTest, HoldsEveryNameAcrossBlocksAndLongNamesWhole) {
  NameTable names;
  std::vector<std::string> added;
  for (int i = 0; i < 20000; ++i) {  // about 4 MB: several blocks
    added.push_back(std::to_string(i) + std::string(static_cast<std::size_t>(150 + i % 100), 'x'));
    names.Add(added.back());
  }
  names.Add(std::string(300, 'y'));  // cut as the pass cuts it
  ASSERT_EQ(names.size(), added.size() + 1);
  for (std::size_t i = 0; i < added.size(); ++i) ASSERT_EQ(names[i], added[i]) << i;
  EXPECT_EQ(names[added.size()], std::string(255, 'y'));
  EXPECT_EQ(names.LongName(added.size()), std::string(300, 'y'));  // and whole, aside
  EXPECT_EQ(names.LongName(7), "");
}

TEST(NameTableTest, CutsALongNameToItsFirstBytes) {
  NameTable names;
  const std::string name = "first" + std::string(300, 'y');
  names.Add(name);
  EXPECT_EQ(names[0], name.substr(0, 255));
}

TEST(RemovedBytesTest, MarksTheStrippedTags) {
  const auto marks = [](std::string_view old_name, std::string_view new_name) {
    std::string marked;
    const std::vector<bool> removed = RemovedBytes(old_name, new_name);
    for (std::size_t i = 0; i < old_name.size(); ++i) marked += removed[i] ? '^' : ' ';
    return marked;
  };
  EXPECT_EQ(marks("x-dsp-dsp.mp3", "x.mp3"), " ^^^^^^^^    ");
  EXPECT_EQ(marks("a_b_bpm.-ms.c", "a b..c"), "   ^^^^ ^^^  ");
}

}  // namespace
