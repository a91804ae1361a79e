// SPDX-License-Identifier: MIT
#include "cleaning.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Clean(std::string_view input) {
  NameString name = MakeName(input);
  CleanName(name);
  return std::string(ViewName(name));
}

struct CleanCase {
  const char* input;
  const char* cleaned;
};

void PrintTo(const CleanCase& c, std::ostream* out) {
  *out << testing::PrintToString(std::string(c.input));
}

class CleanNameTest : public testing::TestWithParam<CleanCase> {};

TEST_P(CleanNameTest, GivesTheCleanedName) {
  EXPECT_EQ(Clean(GetParam().input), GetParam().cleaned) << GetParam().input;
}

INSTANTIATE_TEST_SUITE_P(PlainMatchesAndCase, CleanNameTest,
                         testing::Values(CleanCase{"title-dsp.mp3", "title.mp3"},
                                         CleanCase{"Title-DSP.MP3", "Title.MP3"},
                                         CleanCase{"x_BPM.txt", "x.txt"},
                                         CleanCase{"x-1999-SOUR.mp3", "x.mp3"},
                                         CleanCase{"Artist_-_Title-dsp.mp3", "Artist - Title.mp3"},
                                         CleanCase{"a-EgO.b", "a.b"}));

INSTANTIATE_TEST_SUITE_P(
    TableOrder, CleanNameTest,
    testing::Values(
        CleanCase{"x-ego-dsp.mp3", "x.mp3"}, CleanCase{"x-dsp-ego.mp3", "x-dsp.mp3"},
        CleanCase{"x-bpm-ms.mp3", "x.mp3"}, CleanCase{"x-ms-bpm.mp3", "x-ms.mp3"},
        CleanCase{"a-1999-sour-qdp.mp3", "a.mp3"}, CleanCase{"ab-qdp-1999-sour.mp3", "ab-qdp.mp3"},
        CleanCase{"x-nme-rns-nbd.mp3", "x.mp3"}, CleanCase{"x-nbd-rns-nme.mp3", "x-nbd-rns.mp3"},
        CleanCase{"x-1999-sour-qdp-bpm-ms-nme-rns-nbd-apc-cmg-emi-bmi-gns-dtv-cms-ego-dsp.mp3",
                  "x.mp3"}));

INSTANTIATE_TEST_SUITE_P(RepeatedTags, CleanNameTest,
                         testing::Values(CleanCase{"x-dsp-dsp.mp3", "x.mp3"},
                                         CleanCase{"x-DSP-dsp.Mp3", "x.Mp3"},
                                         CleanCase{"x-dsp-ego-dsp.mp3", "x-dsp.mp3"},
                                         CleanCase{"x-ms-ms-ms.y-ms.z", "x.y.z"}));

INSTANTIATE_TEST_SUITE_P(
    UnderscoreAndFirstTag, CleanNameTest,
    testing::Values(CleanCase{"x_bpm.mp3", "x.mp3"}, CleanCase{"x_bpm_bpm.mp3", "x.mp3"},
                    CleanCase{"a_b_bpm.mp3", "a b.mp3"}, CleanCase{"x-dsp_bpm.mp3", "x.mp3"},
                    CleanCase{"Song_Name-dsp_bpm.Mp3", "Song Name.Mp3"},
                    CleanCase{"x_bpm-dsp.mp3", "x bpm.mp3"},
                    CleanCase{"track_-dsp.mp3", "track .mp3"},
                    CleanCase{"x_-dsp_.mp3", "x -dsp .mp3"},
                    CleanCase{"x_bpm-bpm.mp3", "x bpm.mp3"}, CleanCase{"x-bpm_bpm.mp3", "x.mp3"}));

INSTANTIATE_TEST_SUITE_P(
    TagNotBeforeADot, CleanNameTest,
    testing::Values(CleanCase{"x-dsp", "x-dsp"}, CleanCase{"x-dsp-1.mp3", "x-dsp-1.mp3"},
                    CleanCase{"x-dspx.mp3", "x-dspx.mp3"},
                    CleanCase{"x-1999-source.mp3", "x-1999-source.mp3"},
                    CleanCase{"x-dms.mp3", "x-dms.mp3"}, CleanCase{"abc-ms.mp3", "abc.mp3"},
                    CleanCase{"my_folder-dsp", "my folder-dsp"}, CleanCase{"x-ds.p", "x-ds.p"}));

INSTANTIATE_TEST_SUITE_P(SeveralDots, CleanNameTest,
                         testing::Values(CleanCase{"a-dsp.b-dsp.mp3", "a.b.mp3"},
                                         CleanCase{"song-ego.part1.mp3", "song.part1.mp3"},
                                         CleanCase{"x-DSP.tar.gz", "x.tar.gz"},
                                         CleanCase{"x-dsp..mp3", "x..mp3"},
                                         CleanCase{"x.-dsp.mp3", "x..mp3"}));

INSTANTIATE_TEST_SUITE_P(AlmostNothingLeft, CleanNameTest,
                         testing::Values(CleanCase{"-dsp.", "."}, CleanCase{"_bpm.", "."},
                                         CleanCase{"-dsp.mp3", ".mp3"},
                                         CleanCase{"-dsp.-dsp.", ".."}, CleanCase{".", "."},
                                         CleanCase{"..", ".."}, CleanCase{"", ""},
                                         CleanCase{"_", " "}));

// Only a to z fold: bytes above 0x7F match only themselves and keep their
// value, whatever encoding they belong to.
INSTANTIATE_TEST_SUITE_P(BytesAbove0x7F, CleanNameTest,
                         testing::Values(CleanCase{"\xe9t\xe9-DSP.mp3", "\xe9t\xe9.mp3"},
                                         CleanCase{"x-\xc4sp.mp3", "x-\xc4sp.mp3"},
                                         CleanCase{"x-d\xf3p.mp3", "x-d\xf3p.mp3"},
                                         CleanCase{"\xff_\x80-ms.\xfe", "\xff \x80.\xfe"},
                                         CleanCase{"\xc3\xa9t\xc3\xa9_-_x-dsp.flac",
                                                   "\xc3\xa9t\xc3\xa9 - x.flac"}));

TEST(NameStringTest, KeepsAtMost255Bytes) {
  const std::string long_name = std::string(250, 'a') + "-dsp.mp3xyz";
  const NameString name = MakeName(long_name);
  EXPECT_EQ(name.length, 255);
  EXPECT_EQ(ViewName(name), long_name.substr(0, 255));
  EXPECT_EQ(ViewName(MakeName(std::string(255, 'z'))), std::string(255, 'z'));
}

TEST(NameStringTest, CleansAt255BytesAndAtTheCut) {
  // 247 a's and "-dsp.mp3" make exactly 255 bytes. With 251 a's the cut
  // falls in front of the dot, so the tag stays; with 250, right after it.
  EXPECT_EQ(Clean(std::string(247, 'a') + "-dsp.mp3"), std::string(247, 'a') + ".mp3");
  EXPECT_EQ(Clean(std::string(251, 'a') + "-dsp.mp3"), std::string(251, 'a') + "-dsp");
  EXPECT_EQ(Clean(std::string(250, 'a') + "-dsp.mp3"), std::string(250, 'a') + ".");
  EXPECT_EQ(Clean(std::string(255, '_')), std::string(255, ' '));
}

TEST(UpperAsciiTest, RaisesOnlyAToZ) {
  const NameString upper = UpperAscii(MakeName("az AZ 09 _-.@[`{ \xe9\xff"));
  EXPECT_EQ(ViewName(upper), "AZ AZ 09 _-.@[`{ \xe9\xff");
}

TEST(ReplaceCharTest, ReplacesEveryOccurrenceExactly) {
  NameString name = MakeName("a_b__c_A");
  ReplaceChar(name, '_', ' ');
  EXPECT_EQ(ViewName(name), "a b  c A");
  ReplaceChar(name, 'a', 'x');
  EXPECT_EQ(ViewName(name), "x b  c A");
}

TEST(StripTagTest, RepeatsUntilNoTagStandsBeforeADot) {
  NameString name = MakeName("a-X-x-X.b-x.c");
  StripTag(name, "-x", "");
  EXPECT_EQ(ViewName(name), "a.b.c");
}

TEST(StripTagTest, PutsAShorterReplacementInFrontOfTheDot) {
  NameString name = MakeName("a-tag.b-TAG-tag.c");
  StripTag(name, "-tag", "+");
  // "+" comes to stand between "-TAG" and the dot, so "-TAG" stays.
  EXPECT_EQ(ViewName(name), "a+.b-TAG+.c");
}

TEST(StripTagTest, RefusesArgumentsThatCouldRepeatForEver) {
  NameString name = MakeName("x-dsp.y.");
  StripTag(name, "", "");
  StripTag(name, "-dsp", "-dsp");
  StripTag(name, "-dsp", "-ds.");
  EXPECT_EQ(ViewName(name), "x-dsp.y.");
}

}  // namespace
