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

// `path` with each slash as the separator that paths are joined with.
std::string P(std::string path) {
#ifdef _WIN32
  for (char& c : path)
    if (c == '/') c = '\\';
#endif
  return path;
}

TEST(TreeFoldersTest, ListsEachFolderAfterTheFoldersUnderItInListingOrder) {
  const Tree tree = {
      {".", {"b", "a"}},       {P("./b"), {"b2", "b1"}}, {P("./b/b2"), {}},
      {P("./b/b1"), {"deep"}}, {P("./b/b1/deep"), {}},   {P("./a"), {}},
  };
  EXPECT_EQ(Walk(".", tree), (std::vector<std::string>{P("./b/b2"), P("./b/b1/deep"), P("./b/b1"),
                                                       P("./b"), P("./a"), "."}));
}

TEST(TreeFoldersTest, JoinsAsFindDoesAndKeepsAFolderThatCannotBeListed) {
  const Tree tree = {{"Music/", {"x", "unreadable"}}, {"Music/x", {}}};
  EXPECT_EQ(Walk("Music/", tree),
            (std::vector<std::string>{"Music/x", "Music/unreadable", "Music/"}));
  EXPECT_EQ(Walk("gone", {}), (std::vector<std::string>{"gone"}));
#ifdef _WIN32
  EXPECT_EQ(Walk("D:\\", {{"D:\\", {"x"}}}), (std::vector<std::string>{"D:\\x", "D:\\"}));
#endif
}

}  // namespace
