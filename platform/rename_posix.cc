// SPDX-License-Identifier: MIT
// The rename on Linux: the pass's through RenameNoReplace, names as they
// are given, and the undo's within the folder entered.
#include <fcntl.h>

#include <cerrno>
#include <string>

#include "folder.h"
#include "rename.h"

const std::int32_t kNameTaken = EEXIST;

// A name is stored as it is given, and every name a directory lists is one
// of its entries here.
void StoreAs(NameString&) noexcept {}
std::int32_t RefuseRename(const NameString&, const NameString&) noexcept { return 0; }

std::int32_t MoveEntry(const NameString& old_name, const NameString& new_name) noexcept {
  return RenameNoReplace(AT_FDCWD, TerminatedName(old_name).data(),
                         TerminatedName(new_name).data());
}

std::int32_t RenameBack(std::string_view from, std::string_view to, const EntryIdentity&, bool) {
  if (from.size() > kNameCapacity || to.size() > kNameCapacity) return ENAMETOOLONG;
  return RenameNoReplace(EnteredFolder(), std::string(from).c_str(), std::string(to).c_str());
}

bool NotSupportedHere(int error, Feature feature) noexcept {
  if (error == ENOSYS) return true;
  switch (feature) {
    case Feature::kNoReplaceFlag: return error == EINVAL || error == ENOTTY;
    case Feature::kHardLink: return error == EPERM || error == EOPNOTSUPP;
    case Feature::kAllocation: return error == EOPNOTSUPP;
  }
  return false;
}
