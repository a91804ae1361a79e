// SPDX-License-Identifier: MIT
// The tool's cleaning against the literal model on many generated names,
// made of tags, dots, underscores and odd bytes so that matches, stacks and
// repeats are common.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <random>
#include <string>
#include <string_view>

#include "cleaning.h"
#include "reference_cleaning.h"

namespace {

// Every tag of the cleaning, in step order, written out here rather than
// read from the tool's table: a tag that the table drops, reorders or
// misspells is still generated, and the model then tells the difference.
constexpr std::array<std::string_view, 17> kTags = {
    "_bpm", "-dsp", "-ego", "-cms", "-dtv", "-gns", "-bmi", "-emi",      "-cmg",
    "-apc", "-nbd", "-rns", "-nme", "-ms",  "-bpm", "-qdp", "-1999-sour"};

// What stands around tags: dots, the bytes that tags begin with, near
// misses of tags, letters, bytes above 0x7F and a NUL.
constexpr std::array<std::string_view, 22> kFillers = {
    ".",   ".",  ".",   "..",    "_",    "-", " ",    "a",    "Z",        "mp3",  "bpm",
    "-ds", "-m", "sp.", "-1999", "sour", "1", "\xe9", "\xff", "\xc3\xa9", "\x80", {"\0", 1}};

// `tag` in lower case, upper case, or each letter in either, at random.
std::string InSomeCase(std::string_view tag, std::mt19937& random) {
  std::string written(tag);
  const unsigned style = random() % 3;
  for (char& c : written) {
    const bool upper = style == 1 || (style == 2 && random() % 2 == 1);
    if (upper && c >= 'a' && c <= 'z') c = static_cast<char>(c - 0x20);
  }
  return written;
}

// Pieces drawn one by one: tags and fillers, about as many of each.
std::string PieceName(std::mt19937& random) {
  std::string name;
  const std::size_t pieces = std::uniform_int_distribution<std::size_t>(0, 40)(random);
  for (std::size_t i = 0; i < pieces; ++i) {
    if (random() % 2 == 0)
      name += InSomeCase(kTags[random() % kTags.size()], random);
    else
      name += kFillers[random() % kFillers.size()];
  }
  return name;  // up to 400 bytes: the 255-byte cut is exercised too
}

// Stacks of tags before dots, where the order of the steps decides the
// result: each stack holds up to all seventeen tags, in step order read
// from the dot leftwards (all go), in step order from the left (one goes),
// or shuffled, with a tag now and then doubled; one to three stacks a name.
std::string StackName(std::mt19937& random) {
  std::string name = random() % 4 == 0 ? "" : "x";
  const unsigned stacks = 1 + random() % 3;
  for (unsigned s = 0; s < stacks; ++s) {
    std::array<std::string_view, kTags.size()> order = kTags;
    switch (random() % 3) {
      case 0: std::ranges::reverse(order); break;  // last step's tag leftmost
      case 1: break;
      case 2: std::ranges::shuffle(order, random); break;
    }
    const std::size_t height = 1 + random() % kTags.size();
    const std::size_t first = random() % (kTags.size() - height + 1);
    for (std::size_t i = first; i < first + height; ++i) {
      name += InSomeCase(order[i], random);
      if (random() % 8 == 0) name += InSomeCase(order[i], random);
    }
    name += random() % 6 == 0 ? "_." : ".";
    if (random() % 2 == 0) name += "part";
  }
  name += "mp3";
  return name;
}

// The names the differential test runs on, a third of them stacks.
std::string RandomName(std::mt19937& random) {
  return random() % 3 == 0 ? StackName(random) : PieceName(random);
}

// Runs `check` on each of the differential test's names, as the cleaning
// takes it (cut to 255 bytes).
template <typename Check>
void ForEachGeneratedName(Check check) {
  std::mt19937 random(20261222);
  for (int i = 0; i < 100000; ++i)
    if (!check(std::string(ViewName(MakeName(RandomName(random)))))) return;
}

TEST(ReferenceTest, CleanNameAgreesWithTheLiteralModel) {
  ForEachGeneratedName([](const std::string& input) {
    NameString name = MakeName(input);
    CleanName(name);
    const std::string want = reference::CleanName(input);
    EXPECT_EQ(ViewName(name), want) << testing::PrintToString(input);
    return ViewName(name) == want;  // the first difference is enough
  });
}

// The evidence above is only as good as its names: every tag of the tool's
// table must stand directly before a dot in many of them.
TEST(ReferenceTest, GeneratedNamesHoldEveryTagOfTheTableBeforeADot) {
  std::array<int, CleaningSteps.size()> names_with{};
  ForEachGeneratedName([&](const std::string& input) {
    const NameString upper = UpperAscii(MakeName(input));
    const std::string_view folded = ViewName(upper);
    for (std::size_t i = 0; i < CleaningSteps.size(); ++i) {
      if (CleaningSteps[i].kind != CleaningStep::Kind::kStripTag) continue;
      std::string pattern(CleaningSteps[i].tag);
      std::ranges::transform(pattern, pattern.begin(), [](char c) {
        return c >= 'a' && c <= 'z' ? static_cast<char>(c - 0x20) : c;
      });
      if (folded.find(pattern + ".") != std::string_view::npos) ++names_with[i];
    }
    return true;
  });
  std::string counts;
  for (std::size_t i = 0; i < CleaningSteps.size(); ++i) {
    if (CleaningSteps[i].kind != CleaningStep::Kind::kStripTag) continue;
    const std::string tag(CleaningSteps[i].tag);
    counts += " " + tag + " " + std::to_string(names_with[i]);
    RecordProperty(tag, names_with[i]);
    EXPECT_GE(names_with[i], 1000) << tag << " stands before a dot in too few generated names";
  }
  std::printf("names with each tag before a dot:%s\n", counts.c_str());
}

TEST(ReferenceTest, StripTagAgreesWithTheLiteralModel) {
  std::mt19937 random(7);
  const char* const kStripTags[] = {"-x", "-X-", "ab", "-dsp", ".", "a.", ""};
  const char* const kReplacements[] = {"", "+", "-", ".", "-x"};
  for (int i = 0; i < 100000; ++i) {
    std::string input;
    for (int piece = 0; piece < 30; ++piece) input += "-xXab.+"[random() % 7];
    const std::string tag = kStripTags[random() % std::size(kStripTags)];
    const std::string replacement = kReplacements[random() % std::size(kReplacements)];
    NameString name = MakeName(input);
    StripTag(name, tag, replacement);
    ASSERT_EQ(ViewName(name), reference::StripTag(input, tag, replacement))
        << input << " / " << tag << " / " << replacement;
  }
}

}  // namespace
