// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "entry_identity.h"
#include "here_names.h"
#include "here_records.h"
#include "open_folder.h"
#include "record.h"
#include "scratch_dir.h"
#include "state_files.h"

namespace {

// A folder and a state folder in a scratch folder, and records kept for
// that folder under another number of its device, as after a reboot.
class HereRecordsTest : public testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directory(scratch_.path() / "music");
    setenv("XDG_STATE_HOME", (scratch_.path() / "state").c_str(), 1);
    folder_.path = folder_.shown = (scratch_.path() / "music").string();
    folder_.identity = IdentifyFolderAt(folder_.path);
    ASSERT_TRUE(folder_.identity.has_birth) << "this file system keeps no birth time";
  }
  void TearDown() override { unsetenv("XDG_STATE_HOME"); }

  // Keeps a record of a pass made at `path` under the other number, or
  // where `readable` is false a file there that is no record.
  void RecordUnderOtherNumber(const std::string& path, bool readable = true) {
    EntryIdentity then = folder_.identity;
    ++then.device;
    FolderRecords records;
    ASSERT_EQ(records.Open(UserStateFolder(), FolderKey(then, true, path), false).result,
              LockResult::kTaken);
    EntryBuffer buffer;
    buffer.Begin(1766570000, 1, true, then, {}, path);
    RecordFile file;
    ASSERT_EQ(file.Create(records.NextPass()), "");
    ASSERT_TRUE(readable ? file.Append(RecordPreamble(1)) && file.Append(buffer.bytes())
                         : file.Append("not a record"));
    ASSERT_TRUE(file.Sync());
  }

  ScratchDir scratch_;
  Folder folder_;
};

TEST_F(HereRecordsTest, TakesOverTheRecordsOfTheFolderKeptUnderAnotherNumber) {
  RecordUnderOtherNumber(folder_.path);
  FolderRecords records;
  testing::internal::CaptureStdout();
  EXPECT_NO_THROW(OpenRecords(records, folder_));
  const std::string said = testing::internal::GetCapturedStdout();
  EXPECT_EQ(records.Passes().size(), 1u);
  EXPECT_NE(said.find("; they are taken over.\n"), std::string::npos) << said;
}

// Of passes made for a folder of this one's inode and birth time at other
// paths, the first is named; a file that cannot be read is passed over.
TEST_F(HereRecordsTest, TellsWhereTheFirstPassOfAFolderLikeThisOneWasMade) {
  const std::string first = (scratch_.path() / "first").string();
  RecordUnderOtherNumber(first, false);
  RecordUnderOtherNumber(first);
  RecordUnderOtherNumber((scratch_.path() / "second").string());
  FolderRecords records;
  OpenRecords(records, folder_, false);
  testing::internal::CaptureStdout();
  TellOfKin(records, folder_);
  const std::string said = testing::internal::GetCapturedStdout();
  EXPECT_EQ(said.find("Passes recorded in " + first + ", a folder with this one's inode"), 0u)
      << said;
}

// A pass recorded at this folder's path for another folder is told of; one
// at a path that differs in case only, only where the folder folds case.
TEST_F(HereRecordsTest, TellsOfAPassMadeAtThisPathForAnotherFolder) {
  const auto told = [&] {
    FolderRecords records;
    OpenRecords(records, folder_, false);
    testing::internal::CaptureStdout();
    TellOfRecordsMadeAtPath(records, folder_);
    return testing::internal::GetCapturedStdout();
  };
  RecordUnderOtherNumber((scratch_.path() / "MUSIC").string());
  EXPECT_EQ(told(), "");  // this file system tells the case
  RecordUnderOtherNumber(folder_.path);
  EXPECT_NE(told().find("A pass was recorded at this path for a folder of another identity"),
            std::string::npos);
}

}  // namespace
