// SPDX-License-Identifier: MIT
#include "tree.h"

#include <cstddef>
#include <utility>

namespace {

#ifdef _WIN32
constexpr std::string_view kSeparators = "\\/";
#else
constexpr std::string_view kSeparators = "/";
#endif

std::string Join(std::string_view folder, std::string_view name) {
  std::string path(folder);
  if (path.empty() || kSeparators.find(path.back()) == std::string_view::npos)
    path += kSeparators.front();
  return path.append(name);
}

}  // namespace

std::vector<std::string> TreeFolders(std::string_view root, const ListSubfolders& list) {
  // The folders still being walked, outermost first: each with the names
  // of its subfolders and how many of those are done. A stack of its own,
  // so that a deep tree cannot exhaust the program's stack.
  struct Walking {
    std::string path;
    std::vector<std::string> subfolders;
    std::size_t next = 0;
  };
  std::vector<std::string> folders;
  std::vector<Walking> walking;
  const auto enter = [&](std::string path) {
    Walking folder{std::move(path), {}, 0};
    if (!list(folder.path, folder.subfolders)) folder.subfolders.clear();
    walking.push_back(std::move(folder));
  };
  enter(std::string(root));
  while (!walking.empty()) {
    Walking& top = walking.back();
    if (top.next < top.subfolders.size()) {
      enter(Join(top.path, top.subfolders[top.next++]));
    } else {
      folders.push_back(std::move(top.path));
      walking.pop_back();
    }
  }
  return folders;
}
