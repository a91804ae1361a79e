// SPDX-License-Identifier: MIT
#include "console_text.h"

#include <gtest/gtest.h>

namespace {

TEST(ConsoleTextTest, RoutesOnlyAConsoleThroughUtf16) {
  EXPECT_EQ(RouteFor(true), TextRoute::kConsole);
  EXPECT_EQ(RouteFor(false), TextRoute::kBytes);
}

TEST(ConsoleTextTest, ConvertsWholeCharacters) {
  const struct {
    std::string_view utf8;
    std::u16string_view utf16;
  } kCases[] = {
      {"a-dsp.mp3 -> a.mp3\n", u"a-dsp.mp3 -> a.mp3\n"},
      {"\xc3\xa9t\xc3\xa9", u"\u00e9t\u00e9"},
      {"\xe6\xad\x8c\xe6\x9b\xb2", u"\u6b4c\u66f2"},
      {"\xf0\x9f\x8e\xb5", u"\U0001F3B5"},  // a surrogate pair
      {"\x1b[1;31m-dsp\x1b[0m", u"\x1b[1;31m-dsp\x1b[0m"},
      {"", u""},
  };
  for (const auto& c : kCases) {
    ConsoleText console;
    EXPECT_EQ(console.Convert(c.utf8), c.utf16) << c.utf8;
    EXPECT_EQ(console.Finish(), u"");
  }
}

TEST(ConsoleTextTest, MarksBytesThatAreNotUtf8) {
  ConsoleText console;
  EXPECT_EQ(console.Convert("a\xff"
                            "b\xc3"
                            "c\xed\xa0\x80"),
            u"a\uFFFDb\uFFFDc\uFFFD\uFFFD\uFFFD");
}

TEST(ConsoleTextTest, CarriesACharacterCutBetweenWrites) {
  ConsoleText console;
  EXPECT_EQ(console.Convert("x\xe6\xad"), u"x");
  EXPECT_EQ(console.Convert("\x8c y \xf0"), u"\u6b4c y ");
  EXPECT_EQ(console.Convert("\x9f\x8e"), u"");
  EXPECT_EQ(console.Convert("\xb5"), u"\U0001F3B5");
  EXPECT_EQ(console.Convert("\xe0"), u"");  // needs 0xA0 to 0xBF next
  EXPECT_EQ(console.Convert("z"), u"\uFFFDz");
  EXPECT_EQ(console.Convert("\xf4"), u"");
  EXPECT_EQ(console.Finish(), u"\uFFFD");  // cut short for good
}

TEST(ConsoleTextTest, FinishLeavesNothingForTheNextWrite) {
  ConsoleText console;
  EXPECT_EQ(console.Convert("\xe6\xad"), u"");
  EXPECT_EQ(console.Finish(), u"\uFFFD\uFFFD");
  EXPECT_EQ(console.Convert("\x8c"), u"\uFFFD");  // no longer the end of that character
  EXPECT_EQ(console.Finish(), u"");
}

}  // namespace
