// SPDX-License-Identifier: MIT
#include "tree_walk.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

#include "folder.h"
#include "folder_listing.h"
#include "here.h"
#include "here_names.h"
#include "name_table.h"
#include "state_files.h"

namespace {

std::string Join(std::string_view folder, std::string_view name) {
  std::string path(folder);
  if (path.empty() || path.back() != kPathSeparator) path += kPathSeparator;
  return path.append(name);
}

// A folder being walked: what it is, and its subfolders still to walk.
struct Walking {
  std::string path;
  FolderTree::Node node;
  std::vector<std::pair<std::string, EntryIdentity>> subfolders;  // as people read their names
  std::size_t next = 0;
  std::vector<std::uint32_t> children;  // the nodes of those walked
};

// Whether the walk goes into the entry `name` of the working directory: as
// EntersFolder says, or with `dot_folders`, a folder (never a link) whose
// name begins with a dot, where a dot hides.
bool GoesInto(std::string_view name, bool dot_folders) {
  if (EntersFolder(name)) return true;
  return dot_folders && kDotHides && name.starts_with('.') && name != "." && name != ".." &&
         IdentifyEntry(MakeName(name)).kind == EntryKind::kDirectory;
}

// The subfolders of the folder `walking` names, where it can be entered and
// is still the folder its parent listed; those not gone into for their
// names, in `passed_over`.
void ListSubfolders(Walking& walking, const EntryIdentity& skip, bool dot_folders,
                    std::vector<std::string>& passed_over) {
  if (EnterFolder(walking.path) != 0 ||
      !SameFolder(IdentifyEntry(MakeName(".")), walking.node.identity, kRecordUnit))
    return;
  NameTable names;
  if (ListDirectory(names) != 0) return;
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string_view name = names[i];
    if (name == "." || name == ".." || !GoesInto(name, dot_folders)) continue;
    // A look-alike or a short name stands for another name: another
    // entry's, or a path out of the tree (a fullwidth backslash is best fit
    // to '\').
    if (!names.WithoutExactForm(i).empty() || !names.LongName(i).empty()) {
      passed_over.push_back(Join(walking.path, names.WithoutExactForm(i).empty()
                                                   ? ShownName(names.LongName(i))
                                                   : std::string(names.WithoutExactForm(i))));
      continue;
    }
    const EntryIdentity identity = IdentifyEntry(MakeName(name));
    if (!identity.known || (skip.known && SameFolder(identity, skip, kRecordUnit))) continue;
    walking.subfolders.emplace_back(ShownName(name), identity);
  }
}

}  // namespace

FolderTree FolderTree::Walk(const std::string& top, const EntryIdentity& top_identity,
                            const EntryIdentity& skip, bool dot_folders) {
  FolderTree tree;
  std::vector<Walking> walking;  // outermost first: a stack of its own, for deep trees
  const auto enter = [&](std::string path, std::string name, const EntryIdentity& identity) {
    Walking folder{std::move(path), {kNone, std::move(name), identity}, {}, 0, {}};
    ListSubfolders(folder, skip, dot_folders, tree.passed_over_);
    walking.push_back(std::move(folder));
  };
  enter(top, top, top_identity);
  while (!walking.empty()) {
    Walking& last = walking.back();
    if (last.next < last.subfolders.size()) {
      auto& [name, identity] = last.subfolders[last.next++];
      std::string path = Join(last.path, name);  // before `name` is moved
      enter(std::move(path), std::move(name), identity);
      continue;
    }
    const auto index = static_cast<std::uint32_t>(tree.nodes_.size());
    for (std::size_t i = last.children.size(); i-- > 0;) {
      Node& child = tree.nodes_[last.children[i]];
      child.parent = index;
      child.next_sibling = last.node.first_child;
      last.node.first_child = last.children[i];
    }
    tree.nodes_.push_back(std::move(last.node));
    walking.pop_back();
    if (!walking.empty()) walking.back().children.push_back(index);
  }
  return tree;
}

std::string FolderTree::PathOf(std::size_t index) const {
  std::vector<std::size_t> up;
  for (std::size_t at = index; at != kNone; at = nodes_[at].parent) up.push_back(at);
  std::string path = nodes_[up.back()].name;
  for (std::size_t i = up.size() - 1; i-- > 0;) path = Join(path, nodes_[up[i]].name);
  return path;
}

std::uint32_t FolderTree::Find(const EntryIdentity& identity, std::uint16_t unit) const {
  if (by_serial_.size() != nodes_.size()) {
    by_serial_.resize(nodes_.size());
    for (std::uint32_t i = 0; i < nodes_.size(); ++i) by_serial_[i] = i;
    std::sort(by_serial_.begin(), by_serial_.end(), [&](std::uint32_t a, std::uint32_t b) {
      return nodes_[a].identity.serial < nodes_[b].identity.serial;
    });
  }
  auto at = std::lower_bound(by_serial_.begin(), by_serial_.end(), identity.serial,
                             [&](std::uint32_t node, std::uint64_t serial) {
                               return nodes_[node].identity.serial < serial;
                             });
  for (; at != by_serial_.end() && nodes_[*at].identity.serial == identity.serial; ++at)
    if (SameFolder(nodes_[*at].identity, identity, unit)) return *at;
  return kNone;
}

void FolderTree::Renamed(std::uint32_t parent, std::span<const Rename> renames) {
  if (renames.empty()) return;
  std::unordered_map<std::string_view, std::string_view> to_of(renames.begin(), renames.end());
  for (std::uint32_t child = nodes_[parent].first_child; child != kNone;
       child = nodes_[child].next_sibling)
    if (const auto found = to_of.find(nodes_[child].name); found != to_of.end())
      nodes_[child].name = std::string(found->second);
}
