// SPDX-License-Identifier: MIT
#include "home_guard.h"

#include "cli.h"
#include "entry_identity.h"
#include "folder.h"
#include "here.h"
#include "here_names.h"
#include "quoting.h"
#include "state_files.h"

namespace {

// Whether `path` is the root of a drive ("C:\") or of the file system.
bool IsRoot(const std::string& path) {
  return path == "/" || (path.size() == 3 && path[1] == ':' && path[2] == '\\');
}

// What `folder` is, that stands `stand` to the home folder, in words.
std::string WhatItIs(HomeStand stand, const Folder& folder) {
  const std::string shown = ShellQuote(folder.path);
  switch (stand) {
    case HomeStand::kHome: return shown + " is your home folder";
    case HomeStand::kAbove:
      return shown + " holds your home folder, " + ShellQuote(UserHomeFolder());
    case HomeStand::kRoot:
      return shown +
             (folder.path == "/" ? " is the root of the file system" : " is the root of a drive");
    case HomeStand::kApart: break;
  }
  return shown;
}

}  // namespace

HomeStand StandOf(const Folder& folder) {
  const std::string home = UserHomeFolder();
  if (!home.empty()) {
    for (const std::string& path : {home, RealPath(home)}) {
      if (path.empty()) continue;
      if (SameFolder(IdentifyFolderAt(path), folder.identity, kRecordUnit)) return HomeStand::kHome;
      for (std::size_t at = path.find(kPathSeparator); at != std::string::npos;
           at = path.find(kPathSeparator, at + 1)) {
        // The folder above the component after `at`: "/" or "C:\" at the top.
        const bool top = at == 0 || (at == 2 && path[1] == ':');
        const std::string above = path.substr(0, top ? at + 1 : at);
        if (above.size() < path.size() &&
            SameFolder(IdentifyFolderAt(above), folder.identity, kRecordUnit))
          return HomeStand::kAbove;
      }
    }
  }
  return IsRoot(folder.path) ? HomeStand::kRoot : HomeStand::kApart;
}

void HiddenRenames::Add(const std::string& name) {
  if (names.size() < kNamed) names.push_back(name);
  ++count;
}

std::string HomeWarning(HomeStand stand, const Folder& folder, const HiddenRenames& hidden,
                        bool tree) {
  std::string warning = "\nCareful: " + WhatItIs(stand, folder) + ".\n" +
                        "Programs keep their settings in hidden entries there" +
                        (tree ? " and in its folders.\n" : ".\n");
  if (hidden.count == 0) return warning + "This tidy renames none of them.\n";
  warning += "This tidy renames " + std::to_string(hidden.count) + " of them: ";
  for (std::size_t i = 0; i < hidden.names.size(); ++i)
    warning += (i > 0 ? ", " : "") + ShellQuote(hidden.names[i]);
  if (hidden.count > hidden.names.size())
    warning += " and " + std::to_string(hidden.count - hidden.names.size()) + " more";
  return warning + ".\n";
}

void RefuseYesAtHome(HomeStand stand, const Folder& folder) {
  if (stand == HomeStand::kApart) return;
  Fail(WhatItIs(stand, folder) +
       ", where programs keep their settings in hidden entries: --yes does not tidy it "
       "(nametidy-here without --yes shows what it would rename, and asks); nothing renamed");
}
