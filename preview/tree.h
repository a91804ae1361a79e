// SPDX-License-Identifier: MIT
// The folders of a tree in the order the tree recipe tidies them: each
// folder after every folder under it, as `find -depth` lists them, so that
// a folder is renamed only once its contents are done.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The folders to go into within a folder: their names in the order the
// folder lists them, or false where the folder cannot be listed (it is then
// still in the tree, as a folder with nothing under it).
using ListSubfolders =
    std::function<bool(const std::string& folder, std::vector<std::string>& names)>;

// Every folder of the tree under `root`, `root` last, each after the
// folders under it; a folder under another as `folder/name` (no second
// slash where `folder` ends in one, as find shows it; on Windows with a
// backslash).
std::vector<std::string> TreeFolders(std::string_view root, const ListSubfolders& list);
