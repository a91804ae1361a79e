// SPDX-License-Identifier: MIT
#include "takeover.h"

#include <gtest/gtest.h>

namespace {

// A folder's identity: device 1, serial 7, born at 100.5 unless a row says.
EntryIdentity Folder(std::uint64_t device = 1, std::uint64_t serial = 7, bool has_birth = true,
                     std::int64_t birth_seconds = 100, std::uint32_t birth_nanoseconds = 5,
                     std::uint64_t serial_high = 0) {
  EntryIdentity identity;
  identity.known = true;
  identity.kind = EntryKind::kDirectory;
  identity.device = device;
  identity.serial = serial;
  identity.serial_high = serial_high;
  identity.has_birth = has_birth;
  identity.birth_seconds = birth_seconds;
  identity.birth_nanoseconds = birth_nanoseconds;
  return identity;
}

TEST(TakeoverTest, KinshipOfARecordToTheFolderEntered) {
  const EntryIdentity none;  // nothing at the record's path
  struct Row {
    const char* what;
    EntryIdentity then, now, there;
    Kinship kinship;
  };
  const Row rows[] = {
      {"another serial", Folder(2, 8), Folder(1), Folder(2, 8), Kinship::kNone},
      {"another high half of the serial", Folder(2, 7, true, 100, 5, 1), Folder(1), none,
       Kinship::kNone},
      {"another birth second", Folder(2, 7, true, 99), Folder(1), none, Kinship::kNone},
      {"another birth nanosecond", Folder(2, 7, true, 100, 6), Folder(1), none, Kinship::kNone},
      {"the record has no birth time", Folder(2, 7, false), Folder(1), Folder(1), Kinship::kNone},
      {"the folder has no birth time", Folder(2), Folder(1, 7, false), Folder(1, 7, false),
       Kinship::kNone},
      {"this folder at the record's path", Folder(2), Folder(1), Folder(1), Kinship::kThisFolder},
      {"the record's folder still at its path", Folder(2), Folder(1), Folder(2),
       Kinship::kItsFolderThere},
      {"nothing at the record's path", Folder(2), Folder(1), none, Kinship::kMovedOrCopy},
      {"another folder at the record's path", Folder(2), Folder(1), Folder(1, 9),
       Kinship::kMovedOrCopy},
  };
  for (const Row& row : rows) {
    PassRecord pass;
    pass.folder = row.then;
    EXPECT_EQ(KinshipOf(pass, row.now, row.there), row.kinship) << row.what;
  }
}

TEST(TakeoverTest, CopyOfTheFolderStillAtItsPath) {
  struct Row {
    const char* what;
    bool stable;
    const char* made_at;
    Kinship kinship;
    bool copy;
  };
  const Row rows[] = {
      {"its folder still there, elsewhere", true, "/a", Kinship::kItsFolderThere, true},
      {"made at this folder's path", true, "/here", Kinship::kItsFolderThere, false},
      {"no lasting identities", false, "/a", Kinship::kItsFolderThere, false},
      {"this folder", true, "/a", Kinship::kThisFolder, false},
      {"moved or a copy", true, "/a", Kinship::kMovedOrCopy, false},
      {"another folder's", true, "/a", Kinship::kNone, false},
  };
  for (const Row& row : rows) {
    PassRecord pass;
    pass.stable = row.stable;
    pass.path = row.made_at;
    EXPECT_EQ(CopyOfItsFolder(pass, "/here", row.kinship), row.copy) << row.what;
  }
}

}  // namespace
