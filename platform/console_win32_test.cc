// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <filesystem>

#include "console.h"

namespace {

TEST(ConsoleTest, FindsTheFolderOfThisProgram) {
  const OwnFolderResult own = OwnFolder();
  ASSERT_TRUE(own) << own.error;
  EXPECT_TRUE(std::filesystem::exists(own.folder / "platform_test.exe"));
}

}  // namespace
