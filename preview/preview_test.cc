// SPDX-License-Identifier: MIT
#include "preview.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Outcome = PreviewLine::Outcome;

// The outcome for each name, in order.
std::vector<Outcome> Outcomes(const std::vector<std::string>& names) {
  std::vector<Outcome> outcomes;
  for (const PreviewLine& line : PreviewPass(names)) outcomes.push_back(line.outcome);
  return outcomes;
}

TEST(PreviewPassTest, TellsRenamedKeptAndCleanEntries) {
  const std::vector<PreviewLine> lines =
      PreviewPass({"a_b.mp3", "clean.mp3", "c-dsp.mp3", "c.mp3"});
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].outcome, Outcome::kRenamed);
  EXPECT_EQ(lines[0].new_name, "a b.mp3");
  EXPECT_EQ(lines[1].outcome, Outcome::kClean);
  EXPECT_EQ(lines[2].outcome, Outcome::kKept);  // c.mp3 exists
  EXPECT_EQ(lines[2].new_name, "c.mp3");
  EXPECT_EQ(lines[3].outcome, Outcome::kClean);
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

TEST(PreviewPassTest, CountsTheDirectoryAndItsParentAsTaken) {
  EXPECT_EQ(Outcomes({"-dsp.", "-dsp.-dsp."}), (std::vector{Outcome::kKept, Outcome::kKept}));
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

struct ShowCase {
  const char* name;
  const char* shown;
};

void PrintTo(const ShowCase& c, std::ostream* out) {
  *out << testing::PrintToString(std::string(c.name));
}

class ShowNameTest : public testing::TestWithParam<ShowCase> {};

TEST_P(ShowNameTest, EscapesWhatATerminalCannotShow) {
  EXPECT_EQ(ShowName(GetParam().name), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    , ShowNameTest,
    testing::Values(ShowCase{"Artist - Title.mp3", "Artist - Title.mp3"},
                    ShowCase{"caf\xc3\xa9 \xe2\x99\xab.mp3",
                             "caf\xc3\xa9 \xe2\x99\xab.mp3"},  // valid UTF-8
                    ShowCase{"a\nb\tc\\d", "a\\nb\\tc\\\\d"},
                    ShowCase{"\x1b]0;owned\x07", "\\033]0;owned\\a"},  // a terminal escape sequence
                    ShowCase{"\x7f\x01", "\\177\\001"},
                    ShowCase{"\xff\xfe", "\\377\\376"},           // not UTF-8
                    ShowCase{"\xc3", "\\303"},                    // cut short
                    ShowCase{"\xc0\xaf", "\\300\\257"},           // overlong
                    ShowCase{"\xed\xa0\x80", "\\355\\240\\200"},  // a surrogate
                    ShowCase{"\xc2\x9b"
                             "2J",
                             "\\302\\2332J"},  // C1 control sequence introducer
                    ShowCase{"abc\xe2\x80\xae"
                             "3pm.exe",
                             "abc\\342\\200\\2563pm.exe"}));  // right-to-left override

TEST(ShowNameHighlightTest, HighlightsMarkedBytes) {
  EXPECT_EQ(ShowName("x-ds\n.mp3", {false, true, true, true, true, false, false, false, false}),
            "x\x1b[1;31m-ds\\n\x1b[0m.mp3");
  EXPECT_EQ(ShowName("ab", {false, true}), "a\x1b[1;31mb\x1b[0m");
}

}  // namespace
