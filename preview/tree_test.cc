// SPDX-License-Identifier: MIT
#include "tree.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// A tree as the folders listed under each path; a path missing from it
// cannot be listed.
using Tree = std::map<std::string, std::vector<std::string>>;

std::vector<std::string> Walk(std::string_view root, const Tree& tree) {
  return TreeFolders(root, [&](const std::string& folder, std::vector<std::string>& names) {
    const auto found = tree.find(folder);
    if (found == tree.end()) return false;
    names = found->second;
    return true;
  });
}

TEST(TreeFoldersTest, ListsEachFolderAfterTheFoldersUnderItInListingOrder) {
  const Tree tree = {
      {".", {"b", "a"}},    {"./b", {"b2", "b1"}}, {"./b/b2", {}},
      {"./b/b1", {"deep"}}, {"./b/b1/deep", {}},   {"./a", {}},
  };
  EXPECT_EQ(Walk(".", tree),
            (std::vector<std::string>{"./b/b2", "./b/b1/deep", "./b/b1", "./b", "./a", "."}));
}

TEST(TreeFoldersTest, JoinsAsFindDoesAndKeepsAFolderThatCannotBeListed) {
  const Tree tree = {{"Music/", {"x", "unreadable"}}, {"Music/x", {}}};
  EXPECT_EQ(Walk("Music/", tree),
            (std::vector<std::string>{"Music/x", "Music/unreadable", "Music/"}));
  EXPECT_EQ(Walk("gone", {}), (std::vector<std::string>{"gone"}));
}

}  // namespace
