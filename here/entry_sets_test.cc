// SPDX-License-Identifier: MIT
#include "entry_sets.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

struct Names {
  std::vector<std::string> held;
  std::size_t size() const { return held.size(); }
  std::string_view operator[](std::size_t i) const { return held[i]; }
};

TEST(EntrySetsTest, FindsTheFirstEntryListedUnderAName) {
  Names names{{"a.mp3", "b.mp3", "a.mp3", "", "A.MP3"}};
  for (int i = 0; i < 3000; ++i) names.held.push_back("song " + std::to_string(i) + ".mp3");
  const NameIndex<Names> index(names);
  EXPECT_EQ(index.Find("a.mp3"), 0u);  // not 2
  EXPECT_EQ(index.Find("b.mp3"), 1u);
  EXPECT_EQ(index.Find(""), 3u);
  EXPECT_EQ(index.Find("A.MP3"), 4u);
  EXPECT_EQ(index.Find("song 2999.mp3"), 3004u);
  for (const char* absent : {"a.mp", "a.mp3 ", "c.mp3", "song 3000.mp3"})
    EXPECT_EQ(index.Find(absent), NameIndex<Names>::kNone) << absent;
  const Names none;
  EXPECT_EQ(NameIndex<Names>(none).Find("a"), NameIndex<Names>::kNone);
}

TEST(EntrySetsTest, TellsANameGivenToAnEntryUpToItsRoom) {
  GivenNames given(1000);
  for (std::uint64_t serial = 0; serial < 1000; ++serial)
    given.Add(serial * 7, "song " + std::to_string(serial) + ".mp3");
  for (std::uint64_t serial = 0; serial < 1000; ++serial) {
    const std::string name = "song " + std::to_string(serial) + ".mp3";
    EXPECT_TRUE(given.Has(serial * 7, name)) << serial;
    EXPECT_FALSE(given.Has(serial * 7 + 1, name)) << serial;    // another entry
    EXPECT_FALSE(given.Has(serial * 7, name + "x")) << serial;  // another name
  }
  // Two links of one file, each given a name: each is its own.
  given.Add(UINT64_MAX, "a.mp3");
  given.Add(UINT64_MAX, "b.mp3");
  EXPECT_TRUE(given.Has(UINT64_MAX, "a.mp3"));
  EXPECT_TRUE(given.Has(UINT64_MAX, "b.mp3"));
  // Once the room is used up, names not held are not taken for given.
  GivenNames small(1);
  for (std::uint64_t serial = 1; serial <= 100; ++serial) small.Add(serial, "x");
  std::size_t held = 0;
  for (std::uint64_t serial = 1; serial <= 100; ++serial) held += small.Has(serial, "x");
  EXPECT_GE(held, 1u);
  EXPECT_LE(held, 8u);
}

}  // namespace
