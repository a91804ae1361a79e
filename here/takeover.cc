// SPDX-License-Identifier: MIT
#include "takeover.h"

bool SameSerialAndBirth(const EntryIdentity& a, const EntryIdentity& b) {
  return a.has_birth && b.has_birth && a.serial == b.serial && a.serial_high == b.serial_high &&
         a.birth_seconds == b.birth_seconds && a.birth_nanoseconds == b.birth_nanoseconds;
}

Kinship KinshipOf(const PassRecord& pass, const EntryIdentity& now, const EntryIdentity& there) {
  if (!SameSerialAndBirth(pass.folder, now)) return Kinship::kNone;
  if (!SameSerialAndBirth(there, now)) return Kinship::kMovedOrCopy;
  return there.device == now.device ? Kinship::kThisFolder : Kinship::kItsFolderThere;
}

bool CopyOfItsFolder(const PassRecord& pass, const std::string& path, Kinship kinship) {
  return pass.stable && pass.path != path && kinship == Kinship::kItsFolderThere;
}
