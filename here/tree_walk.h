// SPDX-License-Identifier: MIT
// The folders of a tree as nametidy-here --recursive goes through them:
// found once, before anything is shown, each kept as its name, the folder
// it is in and its identity (memory by folder, never by entry), so that
// each is found again at its turn by its path and known by its identity.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "entry_identity.h"

class FolderTree {
 public:
  static constexpr std::uint32_t kNone = ~std::uint32_t{0};
  struct Node {
    std::uint32_t parent = kNone;  // the top's is kNone
    std::string name;              // in its parent, as people read it; the top's its path
    EntryIdentity identity;
    std::uint32_t first_child = kNone, next_sibling = kNone;
  };

  // The tree under the folder at `top` (an absolute path, as
  // WorkingDirectoryPath gives it), whose identity is `top_identity`: every
  // folder that EntersFolder goes into (no link followed, no hidden folder
  // entered), but the one of identity `skip` (the state folder); each after
  // the folders under it, in the order its folder lists them, the top last.
  // A folder that cannot be entered or listed is in the tree with nothing
  // under it (its own turn tells why), as is one whose identity once
  // entered is not what its folder listed (it was replaced meanwhile).
  // On Windows a folder whose name the code page cannot spell, or that
  // is listed by a short name, is not gone into (its listed name would be
  // another entry's, or lead out of the tree): it is named in
  // passed_over(). With `dot_folders` (POSIX), folders whose names begin
  // with a dot are gone into too: where an undo looks for the folders that
  // a run made hidden.
  static FolderTree Walk(const std::string& top, const EntryIdentity& top_identity,
                         const EntryIdentity& skip, bool dot_folders = false);
  const std::vector<std::string>& passed_over() const { return passed_over_; }

  std::size_t size() const { return nodes_.size(); }
  const Node& operator[](std::size_t index) const { return nodes_[index]; }
  // The path of the folder `index`, by the names its folders bear now.
  std::string PathOf(std::size_t index) const;
  // The folder of identity `identity` (SameFolder), or kNone.
  std::uint32_t Find(const EntryIdentity& identity, std::uint16_t unit) const;
  // Tells the tree that subfolders of the folder `parent` bear other names
  // now: each pair's first, where a folder of the tree bore it, its second.
  using Rename = std::pair<std::string_view, std::string_view>;
  void Renamed(std::uint32_t parent, std::span<const Rename> renames);

 private:
  std::vector<Node> nodes_;
  std::vector<std::string> passed_over_;          // the paths of folders not gone into
  mutable std::vector<std::uint32_t> by_serial_;  // the nodes by serial, made at the first Find
};
