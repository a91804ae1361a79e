// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "here.h"
#include "here_names.h"
#include "scratch_dir.h"
#include "tree_walk.h"

namespace {

namespace fs = std::filesystem;

// The tree a run goes through: every folder, deepest first, the top last;
// no link, no hidden folder, not the one to skip; and each found again by
// the names its folders bear once they are renamed.
TEST(FolderTreeTest, WalksTheFoldersARunPassesAndFindsThemAgain) {
  ScratchDir scratch;
  const fs::path top = scratch.path() / "top";
  for (const char* folder : {"top/a_b/c", "top/.hidden/d", "top/state/nametidy", "top/e"})
    fs::create_directories(scratch.path() / folder);
  fs::create_directory_symlink(scratch.path() / "top/e", top / "link");
  const FolderTree tree = FolderTree::Walk(top.string(), IdentifyFolderAt(top.string()),
                                           IdentifyFolderAt((top / "state/nametidy").string()));
  std::vector<std::string> paths;
  for (std::size_t i = 0; i < tree.size(); ++i)
    paths.push_back(fs::relative(tree.PathOf(i), top).string());
  // a_b/c before a_b, whatever order the top lists a_b, state and e in.
  ASSERT_EQ(paths.size(), 5u) << testing::PrintToString(paths);
  EXPECT_EQ(paths.back(), ".");
  const auto at = [&](const std::string& path) {
    return std::find(paths.begin(), paths.end(), path) - paths.begin();
  };
  EXPECT_LT(at("a_b/c"), at("a_b"));
  EXPECT_LT(at("state"), 4);
  EXPECT_LT(at("e"), 4);
  FolderTree renamed = tree;
  const std::uint32_t c = tree.Find(IdentifyFolderAt((top / "a_b/c").string()), kRecordUnit);
  ASSERT_NE(c, FolderTree::kNone);
  fs::rename(top / "a_b", top / "a b");
  const FolderTree::Rename rename{"a_b", "a b"};
  renamed.Renamed(static_cast<std::uint32_t>(tree.size() - 1), {&rename, 1});
  EXPECT_EQ(renamed.PathOf(c), (top / "a b/c").string());
  EXPECT_EQ(renamed.Find(IdentifyFolderAt((top / "a b/c").string()), kRecordUnit), c);
  EXPECT_EQ(tree.Find(IdentifyFolderAt((top / ".hidden/d").string()), kRecordUnit),
            FolderTree::kNone);
}

}  // namespace
