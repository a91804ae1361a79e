// SPDX-License-Identifier: MIT
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>

#include "record.h"
#include "scratch_dir.h"
#include "state_files.h"

namespace {

// A lock's outcome as a line: "" taken, "busy", or the problem.
std::string Said(const Locking& locking) {
  switch (locking.result) {
    case LockResult::kTaken: return "";
    case LockResult::kBusy: return "busy";
    case LockResult::kFailed:
      return locking.problem.empty() ? "(no problem given)" : locking.problem;
  }
  return "?";
}

TEST(RecordStoreTest, FollowsTheXdgRulesForTheStateFolder) {
  EXPECT_EQ(StateFolder("/s", "/home/u"), "/s/nametidy");
  EXPECT_EQ(StateFolder("relative/state", "/home/u"), "/home/u/.local/state/nametidy");
  EXPECT_EQ(StateFolder("", "/home/u"), "/home/u/.local/state/nametidy");
  EXPECT_EQ(StateFolder(nullptr, "/home/u"), "/home/u/.local/state/nametidy");
  EXPECT_EQ(StateFolder(nullptr, nullptr), "");
  EXPECT_EQ(StateFolder("relative", "also-relative"), "");
}

TEST(RecordStoreTest, KeysAFolderByItsIdentityWhereThatIsStable) {
  EntryIdentity folder;
  folder.device = 0x803;
  folder.serial = 0x1234;
  EXPECT_EQ(FolderKey(folder, true, "/a"), "803-1234");
  EXPECT_EQ(FolderKey(folder, true, "/b"), "803-1234");  // found after a move
  EXPECT_NE(FolderKey(folder, false, "/a"), FolderKey(folder, false, "/b"));
  // The same serial on a device numbered otherwise; not the folder's own
  // key, another serial, one that ends alike, nor a key by path.
  for (const char* elsewhere : {"804-1234", "0-1234", "fe00-1234"})
    EXPECT_TRUE(KeyOfSerialElsewhere(elsewhere, folder)) << elsewhere;
  for (const char* other : {"803-1234", "804-1235", "804-11234", "804-1234-1", "-1234", "x-1234",
                            "path-0000000000001234", "lock"})
    EXPECT_FALSE(KeyOfSerialElsewhere(other, folder)) << other;
}

TEST(RecordStoreTest, TakesOverTheRecordsKeptUnderAnotherNumberOfTheDevice) {
  ScratchDir scratch;
  const std::string state = (scratch.path() / "state").string();
  EntryIdentity folder;
  folder.device = 0x701;
  folder.serial = 0xc;
  {
    FolderRecords then;
    ASSERT_EQ(Said(then.Open(state, "700-c", false)), "");
    for (const char* pass : {"/000001.pass", "/000002.pass"}) {
      RecordFile file;
      ASSERT_EQ(file.Create(then.folder() + pass), "");
      ASSERT_TRUE(file.Append(pass));
    }
    FolderRecords unrelated;
    ASSERT_EQ(Said(unrelated.Open(state, "700-d", false)), "");
  }
  FolderRecords now;
  ASSERT_EQ(Said(now.Open(state, FolderKey(folder, true, "/m"), false)), "");
  EXPECT_EQ(now.KeysElsewhere(folder), std::vector<std::string>{"700-c"});
  EXPECT_EQ(now.Passes("700-c").size(), 2u);
  const auto all = [](const std::string&) { return true; };
  std::size_t moved = 9;
  {
    FolderRecords busy;  // another nametidy-here at work under the old key
    ASSERT_EQ(Said(busy.Open(state, "700-c", false)), "");
    EXPECT_EQ(Said(now.TakeOver("700-c", all, moved)), "busy");
    EXPECT_EQ(moved, 0u);
    EXPECT_TRUE(now.Passes().empty());
  }
  // A record that is not this folder's stays; the others move.
  ASSERT_EQ(Said(now.TakeOver(
                "700-c", [](const std::string& path) { return !path.ends_with("1.pass"); }, moved)),
            "");
  EXPECT_EQ(moved, 1u);
  EXPECT_EQ(now.Passes(), std::vector<std::string>{now.folder() + "/000002.pass"});
  EXPECT_EQ(now.Passes("700-c").size(), 1u);
  // One that cannot move (a record of that number is here): none moves.
  ASSERT_EQ(
      rename((now.folder() + "/000002.pass").c_str(), (now.folder() + "/000001.pass").c_str()), 0);
  {
    RecordFile file;
    ASSERT_EQ(file.Create(state + "/700-c/000000.pass"), "");
  }
  EXPECT_NE(Said(now.TakeOver("700-c", all, moved)), "");
  EXPECT_EQ(moved, 0u);
  EXPECT_EQ(now.Passes("700-c").size(), 2u);
  ASSERT_EQ(
      rename((now.folder() + "/000001.pass").c_str(), (now.folder() + "/000002.pass").c_str()), 0);
  ASSERT_EQ(unlink((state + "/700-c/000000.pass").c_str()), 0);
  ASSERT_EQ(Said(now.TakeOver("700-c", all, moved)), "");
  EXPECT_EQ(moved, 1u);
  EXPECT_EQ(now.Passes(), (std::vector<std::string>{now.folder() + "/000001.pass",
                                                    now.folder() + "/000002.pass"}));
  EXPECT_TRUE(now.Passes("700-c").empty());
  std::string bytes;
  ASSERT_EQ(ReadRecordFile(now.folder() + "/000002.pass", bytes), "");
  EXPECT_EQ(bytes, "/000002.pass");
  EXPECT_EQ(now.NextPass(), now.folder() + "/000003.pass");
}

TEST(RecordStoreTest, MakesPrivateFoldersAndHoldsOneLockAFolder) {
  ScratchDir scratch;
  const std::string state = (scratch.path() / "deep/state/nametidy").string();
  FolderRecords first;
  ASSERT_EQ(Said(first.Open(state, "803-1", false)), "");
  struct stat made;
  ASSERT_EQ(stat(first.folder().c_str(), &made), 0);
  EXPECT_EQ(made.st_mode & 0777, 0700u);
  ASSERT_EQ(stat(state.c_str(), &made), 0);
  EXPECT_EQ(made.st_mode & 0777, 0700u);
  {
    FolderRecords second;
    EXPECT_EQ(Said(second.Open(state, "803-1", false)), "busy");
    FolderRecords other;
    EXPECT_EQ(Said(other.Open(state, "803-2", false)), "");  // another folder
  }
  EXPECT_EQ(first.NextPass(), first.folder() + "/000001.pass");
  RecordFile file;
  ASSERT_EQ(file.Create(first.NextPass()), "");
  ASSERT_TRUE(file.Append("NTRECORD"));
  ASSERT_TRUE(file.Sync());
  ASSERT_EQ(stat((first.folder() + "/000001.pass").c_str(), &made), 0);
  EXPECT_EQ(made.st_mode & 0777, 0600u);
  EXPECT_NE(RecordFile().Create(first.folder() + "/000001.pass"), "");  // never over one
  std::ofstream(first.folder() + "/notes.txt") << "not a pass";
  EXPECT_EQ(first.Passes(), std::vector<std::string>{first.folder() + "/000001.pass"});
  EXPECT_EQ(first.NextPass(), first.folder() + "/000002.pass");
  std::string bytes;
  ASSERT_EQ(ReadRecordFile(first.folder() + "/000001.pass", bytes), "");
  EXPECT_EQ(bytes, "NTRECORD");
}

TEST(RecordStoreTest, SaysWhyAStateFolderCannotBeMade) {
  ScratchDir scratch;
  std::ofstream(scratch.path() / "file") << "x";
  FolderRecords records;
  const std::string message =
      Said(records.Open((scratch.path() / "file/nametidy").string(), "k", false));
  EXPECT_EQ(message, (scratch.path() / "file").string() + " is not a folder");
}

// A record is read up to the most its pass and its undos can write, and
// not a byte beyond: the bound of a pass that listed nothing, as a crash
// may leave its tail of zeros.
TEST(RecordStoreTest, ReadsARecordUpToItsBoundAndRefusesOneByteMore) {
  ScratchDir scratch;
  const std::string path = (scratch.path() / "000001.pass").string();
  std::string head = RecordPreamble(1);
  EntryBuffer buffer;
  buffer.Begin(1766570000, 0, true, EntryIdentity{}, {}, "/m");
  head += buffer.bytes();
  const std::uint64_t bound = RecordSizeBound(0, 1);
  for (const std::uint64_t size : {bound, bound + 1}) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << head;
    ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(size)), 0);
    ASSERT_EQ(chmod(path.c_str(), 0600), 0);
    std::string bytes;
    const std::string problem = ReadRecordFile(path, bytes);
    if (size == bound) {
      EXPECT_EQ(problem, "");
      EXPECT_EQ(bytes.size(), bound);
      EXPECT_EQ(ReadRecord(bytes).problem, RecordProblem::kNone);
    } else {
      EXPECT_NE(problem.find(" is larger than a pass of 0 entries and its undos can write"),
                std::string::npos)
          << problem;
    }
  }
}

// A record's folder, whether this run made it or found it, goes with its
// last record; the state folder stays.
TEST(RecordStoreTest, ForgetsTheFolderOfTheLastRecordAndNothingAboveIt) {
  for (const bool found_there : {false, true}) {
    ScratchDir scratch;
    const std::string state = (scratch.path() / "state").string();
    if (found_there) {
      FolderRecords before;
      ASSERT_EQ(Said(before.Open(state, "803-1", false)), "");
      before.Keep();
    }
    FolderRecords records;
    ASSERT_EQ(Said(records.Open(state, "803-1", false)), "");
    records.ForgetFolder();
    struct stat found;
    EXPECT_NE(stat(records.folder().c_str(), &found), 0) << found_there;
    EXPECT_EQ(stat(state.c_str(), &found), 0) << found_there;
  }
}

TEST(RecordStoreTest, SaysWhatIsOpenToOtherUsers) {
  ScratchDir scratch;
  const std::string state = (scratch.path() / "state").string();
  {
    FolderRecords records;
    ASSERT_EQ(Said(records.Open(state, "803-1", false)), "");
    records.Keep();
  }
  const std::string record = state + "/803-1/000001.pass";
  std::ofstream(record) << "NTRECORD";
  ASSERT_EQ(chmod(record.c_str(), 0640), 0);
  std::string bytes;
  EXPECT_EQ(ReadRecordFile(record, bytes),
            record +
                " is open to other users (mode 0640; nametidy-here makes records 0600); it "
                "is left as it is");
  ASSERT_EQ(chmod(state.c_str(), 0750), 0);
  FolderRecords records;
  EXPECT_EQ(Said(records.Open(state, "803-1", false)),
            state + " is open to other users (mode 0750; nametidy-here makes its folders 0700)");
}

// /proc takes no folder of anyone's.
TEST(RecordStoreTest, SaysWhichStateFolderCannotBeMade) {
  FolderRecords records;
  const std::string message = Said(records.Open("/proc/nametidy-none/state", "k", false));
  EXPECT_EQ(message.rfind("cannot make the state folder /proc/nametidy-none: ", 0), 0u) << message;
}

// A link to an absolute path is walked from "/" again.
TEST(RecordStoreTest, FollowsALinkOfTheUsersToAnAbsolutePath) {
  ScratchDir scratch;
  ASSERT_EQ(mkdir((scratch.path() / "real").c_str(), 0755), 0);
  ASSERT_EQ(symlink((scratch.path() / "real").c_str(), (scratch.path() / "link").c_str()), 0);
  FolderRecords records;
  EXPECT_EQ(Said(records.Open((scratch.path() / "link/state").string(), "803-1", false)), "");
  records.Keep();
  struct stat found;
  EXPECT_EQ(stat((scratch.path() / "real/state/803-1").c_str(), &found), 0);
}

// OpenState makes nothing: a state folder that is not there is kNone, and
// one whose path is too long to look at whole is walked, never made.
TEST(RecordStoreTest, OpensTheStateFolderAloneAndMakesNothing) {
  ScratchDir scratch;
  const std::string there = (scratch.path() / "state").string();
  ASSERT_EQ(mkdir(there.c_str(), 0700), 0);
  std::string too_long = (scratch.path() / "long").string();
  while (too_long.size() < 5000) too_long += "/" + std::string(200, 'x');
  const struct {
    std::string state;
    FolderRecords::StateResult result;
  } cases[] = {
      {(scratch.path() / "missing").string(), FolderRecords::StateResult::kNone},
      {there, FolderRecords::StateResult::kOpened},
      {too_long, FolderRecords::StateResult::kFailed},
  };
  // What was not opened is not closed: the descriptor 0 stays the program's.
  if (fcntl(0, F_GETFD) == -1) {
    ASSERT_EQ(open("/dev/null", O_RDONLY), 0);
  }
  for (const auto& c : cases) {
    FolderRecords records;
    EXPECT_EQ(records.OpenState(c.state).result, c.result) << c.state.substr(0, 80);
  }
  EXPECT_NE(fcntl(0, F_GETFD), -1);
  struct stat found;
  EXPECT_NE(stat((scratch.path() / "long").c_str(), &found), 0);
}

// What became of a record after it was written.
TEST(RecordStoreTest, TellsWhatBecameOfARecordFile) {
  const struct {
    std::function<void(const std::string&)> change;
    std::string said;
  } cases[] = {
      {[](const std::string&) {}, ""},
      {[](const std::string& path) { unlink(path.c_str()); }, "is gone"},
      {[](const std::string& path) {
         std::ofstream(path + ".new") << "x";
         rename((path + ".new").c_str(), path.c_str());
       },
       "is another file now"},
      {[](const std::string& path) { std::ofstream(path, std::ios::app) << "y"; },
       "holds 2 bytes, not the 1 written"},
  };
  for (const auto& c : cases) {
    ScratchDir scratch;
    const std::string path = (scratch.path() / "000001.pass").string();
    RecordFile file;
    ASSERT_EQ(file.Create(path), "");
    ASSERT_TRUE(file.Append("x"));
    c.change(path);
    EXPECT_EQ(file.CheckAt(path), c.said);
  }
}

TEST(RecordStoreTest, AnAppendThatFailsSaysWhy) {
  RecordFile full;
  ASSERT_EQ(full.OpenToAppend("/dev/full", 0), "");
  EXPECT_FALSE(full.Append("x"));
  EXPECT_EQ(full.error(), ENOSPC);
}

TEST(RecordStoreTest, ListsTheKeysOfTheSerialElsewhereInOrder) {
  ScratchDir scratch;
  const std::string state = (scratch.path() / "state").string();
  EntryIdentity folder;
  folder.device = 0x701;
  folder.serial = 0xc;
  FolderRecords records;
  ASSERT_EQ(Said(records.Open(state, "701-c", false)), "");
  for (const char* key : {"fff-c", "702-c", "700-c", "1-c", "fe-c", "a0-c"})
    ASSERT_EQ(mkdir((state + "/" + key).c_str(), 0700), 0);
  EXPECT_EQ(records.KeysElsewhere(folder),
            (std::vector<std::string>{"1-c", "700-c", "702-c", "a0-c", "fe-c", "fff-c"}));
}

}  // namespace
