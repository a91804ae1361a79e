// SPDX-License-Identifier: MIT
// The tool's cleaning against the literal model on many generated names,
// made of tags, dots, underscores and odd bytes so that matches, stacks and
// repeats are common.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "cleaning.h"
#include "reference_cleaning.h"

namespace {

const char* const kPieces[] = {"_bpm", "_BPM", "-dsp", "-DsP", "-ego", "-ms",        "-MS",
                               "-bpm", "-nme", "-rns", "-nbd", "-qdp", "-1999-sour", "-1999-SOUR",
                               ".",    ".",    ".",    "_",    "-",    " ",          "a",
                               "Z",    "\xe9", "\xff", "mp3"};

std::string RandomName(std::mt19937& random) {
  std::string name;
  const std::size_t pieces = std::uniform_int_distribution<std::size_t>(0, 40)(random);
  std::uniform_int_distribution<std::size_t> pick(0, std::size(kPieces) - 1);
  for (std::size_t i = 0; i < pieces; ++i) name += kPieces[pick(random)];
  return name;  // up to 400 bytes: the 255-byte cut is exercised too
}

TEST(ReferenceTest, CleanNameAgreesWithTheLiteralModel) {
  std::mt19937 random(20261222);
  for (int i = 0; i < 100000; ++i) {
    const std::string input = RandomName(random);
    NameString name = MakeName(input);
    CleanName(name);
    ASSERT_EQ(ViewName(name), reference::CleanName(input)) << testing::PrintToString(input);
  }
}

TEST(ReferenceTest, StripTagAgreesWithTheLiteralModel) {
  std::mt19937 random(7);
  const char* const kTags[] = {"-x", "-X-", "ab", "-dsp", ".", "a.", ""};
  const char* const kReplacements[] = {"", "+", "-", ".", "-x"};
  for (int i = 0; i < 100000; ++i) {
    std::string input;
    for (int piece = 0; piece < 30; ++piece) input += "-xXab.+"[random() % 7];
    const std::string tag = kTags[random() % std::size(kTags)];
    const std::string replacement = kReplacements[random() % std::size(kReplacements)];
    NameString name = MakeName(input);
    StripTag(name, tag, replacement);
    ASSERT_EQ(ViewName(name), reference::StripTag(input, tag, replacement))
        << input << " / " << tag << " / " << replacement;
  }
}

}  // namespace
