// SPDX-License-Identifier: MIT
// The guard on the user's home folder: a tidy there, or in a folder above
// it, would rename the hidden entries in which programs keep the user's
// settings (and a tree's run would reach every folder of the home). Asked
// interactively, nametidy-here warns before its question, naming the
// hidden entries it would rename; with --yes it refuses.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "open_folder.h"

// How a folder stands to the user's home folder.
enum class HomeStand {
  kApart,  // neither the home folder nor above it
  kHome,   // the home folder itself
  kAbove,  // a folder that holds the home folder
  kRoot,   // the root of a drive (Windows) or of the file system
};

// How `folder` (entered) stands to the user's home folder (UserHomeFolder,
// as given and with every link followed), known by identity.
HomeStand StandOf(const Folder& folder);

// The hidden entries (a dot first) that a tidy would rename: the first few
// names, and how many in all.
struct HiddenRenames {
  static constexpr std::size_t kNamed = 10;
  std::vector<std::string> names;  // as shown, at most kNamed
  std::size_t count = 0;
  void Add(const std::string& name);
};

// The warning said before the question of a tidy of `folder` that stands
// `stand` to the home folder, naming `hidden`; `tree`: a run of the tree.
std::string HomeWarning(HomeStand stand, const Folder& folder, const HiddenRenames& hidden,
                        bool tree);

// Fail()s where --yes asks for a tidy of `folder` that stands `stand` to
// the home folder, saying why, before anything is read or renamed.
void RefuseYesAtHome(HomeStand stand, const Folder& folder);
