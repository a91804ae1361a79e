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

TEST(EntrySetsTest, TellsASerialSeenBeforeUpToItsRoom) {
  SerialSet serials(1000);
  for (std::uint64_t serial = 0; serial < 1000; ++serial) ASSERT_TRUE(serials.Insert(serial * 7));
  for (std::uint64_t serial = 0; serial < 1000; ++serial) EXPECT_FALSE(serials.Insert(serial * 7));
  EXPECT_TRUE(serials.Insert(UINT64_MAX));
  EXPECT_FALSE(serials.Insert(UINT64_MAX));
  // Once the room is used up, serials not held are not taken, nor lost.
  SerialSet small(1);
  std::size_t taken = 0;
  for (std::uint64_t serial = 1; serial <= 100; ++serial) small.Insert(serial);
  for (std::uint64_t serial = 1; serial <= 100; ++serial) taken += !small.Insert(serial);
  EXPECT_GE(taken, 1u);
  EXPECT_LE(taken, 8u);
}

}  // namespace
