// SPDX-License-Identifier: MIT
#include "here.h"

#include <gtest/gtest.h>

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

TEST(HereTest, CountsTheRenamesThatTheRecordsPromise) {
  const auto renames = PromisedRenames(
      "rename\0a_b\0a b\0kept\0c-dsp\0c\0doubt\0c-dsp\0c-dsp-ego\0rename\0x-dsp-ego\0x-dsp\0"
      "again\0x-dsp\0x\0rename\0cut"s);
  ASSERT_EQ(renames.size(), 2u);
  EXPECT_EQ(renames[0].old_name, "a_b");
  EXPECT_EQ(renames[0].new_name, "a b");
  EXPECT_EQ(renames[1].old_name, "x-dsp-ego");
  EXPECT_TRUE(PromisedRenames("").empty());
  EXPECT_EQ(Question(1), "Rename 1 entry? [y/N] ");
  EXPECT_EQ(Question(12), "Rename 12 entries? [y/N] ");
}

TEST(HereTest, LogsOneLineOfFourFieldsARename) {
  EXPECT_EQ(LogLine("2026-12-22 20:10:00", "C:\\Music", "a_b.mp3", "a b.mp3"),
            "2026-12-22 20:10:00\tC:\\Music\ta_b.mp3\ta b.mp3\n");
}

}  // namespace
