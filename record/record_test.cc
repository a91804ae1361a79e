// SPDX-License-Identifier: MIT
#include "record.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

EntryIdentity Identity(std::uint64_t serial, bool birth) {
  EntryIdentity identity;
  identity.known = true;
  identity.kind = EntryKind::kFile;
  identity.device = 0x803;
  identity.serial = serial;
  identity.has_birth = birth;
  identity.birth_seconds = 1700000000;
  identity.birth_nanoseconds = 123456789;
  identity.size = 4096;
  identity.modified_seconds = -5;  // before 1970: signed throughout
  identity.modified_nanoseconds = 999999999;
  return identity;
}

// A pass of three renames, the second failed, the third a second visit of
// the first entry; then an undo that restored the third.
std::string SampleRecord(std::vector<std::size_t>* ends = nullptr) {
  std::string bytes = RecordPreamble(1);
  EntryBuffer buffer;
  const auto add = [&] {
    bytes += buffer.bytes();
    buffer.Clear();
    if (ends) ends->push_back(bytes.size());
  };
  buffer.Begin(1766570000, 7, true, Identity(2, true), "/music/Live Set");
  add();
  buffer.Intent("a_x-dsp.mp3", "a x.mp3");
  add();
  buffer.Done(Identity(11, true));
  add();
  buffer.Intent("b-dsp.mp3", "b.mp3");
  add();
  buffer.Failed(17);
  add();
  buffer.Intent("a x.mp3", std::string("a\0y", 3));
  add();
  buffer.Done(Identity(11, false));
  add();
  buffer.End(1766570001, 2);
  add();
  buffer.UndoBegins(1766570100);
  add();
  buffer.Restored(2);
  add();
  return bytes;
}

TEST(RecordTest, ReadsBackEveryFieldAsWritten) {
  const RecordReading reading = ReadRecord(SampleRecord());
  ASSERT_EQ(reading.problem, RecordProblem::kNone);
  const PassRecord& pass = reading.pass;
  EXPECT_EQ(pass.started, 1766570000);
  EXPECT_EQ(pass.listed, 7u);
  EXPECT_EQ(pass.path, "/music/Live Set");
  EXPECT_EQ(pass.folder.serial, 2u);
  EXPECT_TRUE(pass.finished);
  EXPECT_FALSE(pass.cut);
  EXPECT_EQ(pass.undos, 1u);
  ASSERT_EQ(pass.renames.size(), 3u);
  EXPECT_EQ(pass.renames[0].old_name, "a_x-dsp.mp3");
  EXPECT_EQ(pass.renames[0].new_name, "a x.mp3");
  EXPECT_EQ(pass.renames[0].outcome, RecordedRename::Outcome::kDone);
  const EntryIdentity want = Identity(11, true);
  EXPECT_TRUE(SameEntry(pass.renames[0].identity, want, true));
  EXPECT_TRUE(SameEntry(pass.renames[0].identity, want, false));
  EXPECT_EQ(pass.renames[0].identity.device, 0x803u);  // the folder's
  EXPECT_EQ(pass.renames[1].outcome, RecordedRename::Outcome::kFailed);
  EXPECT_EQ(pass.renames[1].error, 17);
  EXPECT_EQ(pass.renames[2].new_name, std::string("a\0y", 3));  // bytes, NUL and all
  EXPECT_FALSE(pass.renames[2].identity.has_birth);
  EXPECT_TRUE(pass.renames[2].restored);
  EXPECT_FALSE(pass.renames[0].restored);
  // What is left to undo: the first rename (the failed one never was).
  EXPECT_EQ(UndoOrder(pass), std::vector<std::size_t>{0});
}

TEST(RecordTest, ARecordCutAnywhereIsReadUpToItsLastWholeEntry) {
  std::vector<std::size_t> ends;
  const std::string whole = SampleRecord(&ends);
  for (std::size_t size = ends[0] + 1; size < whole.size(); ++size) {
    // Cut, and cut with the rest of the last block left as zeros.
    for (const std::string& bytes :
         {whole.substr(0, size), whole.substr(0, size) + std::string(100, '\0')}) {
      const RecordReading reading = ReadRecord(bytes);
      ASSERT_EQ(reading.problem, RecordProblem::kNone) << size;
      const std::size_t whole_entries =
          static_cast<std::size_t>(std::upper_bound(ends.begin(), ends.end(), size) - ends.begin());
      const bool at_an_end = std::binary_search(ends.begin(), ends.end(), size);
      EXPECT_EQ(reading.pass.cut, !at_an_end || bytes.size() > size) << size;
      const std::size_t intents = whole_entries > 5   ? 3
                                  : whole_entries > 3 ? 2
                                  : whole_entries > 1 ? 1
                                                      : 0;
      EXPECT_EQ(reading.pass.renames.size(), intents) << size;
      EXPECT_EQ(reading.pass.finished, whole_entries > 7) << size;
      EXPECT_EQ(reading.pass.whole, ends[whole_entries - 1]) << size;
    }
  }
}

TEST(RecordTest, AnIntentWithoutItsOutcomeIsLeftForTheUndoToCheck) {
  std::vector<std::size_t> ends;
  const std::string whole = SampleRecord(&ends);
  const RecordReading reading = ReadRecord(whole.substr(0, ends[5]));  // third intent, no outcome
  ASSERT_EQ(reading.problem, RecordProblem::kNone);
  EXPECT_EQ(reading.pass.renames[2].outcome, RecordedRename::Outcome::kPending);
  EXPECT_FALSE(reading.pass.finished);
  EXPECT_EQ(UndoOrder(reading.pass), (std::vector<std::size_t>{2, 0}));
}

TEST(RecordTest, RefusesNewerCorruptAndForeignRecords) {
  std::vector<std::size_t> ends;
  const std::string whole = SampleRecord(&ends);
  std::string newer = whole;
  newer[8] = 2;
  EXPECT_EQ(ReadRecord(newer).problem, RecordProblem::kNewer);
  EXPECT_EQ(ReadRecord(newer).version, 2);
  // A byte changed in any entry but the last is corruption, not a cut.
  for (std::size_t at = kRecordPreambleSize; at < ends[ends.size() - 2]; ++at) {
    std::string corrupt = whole;
    corrupt[at] = static_cast<char>(corrupt[at] ^ 0x40);
    const RecordReading reading = ReadRecord(corrupt);
    // A changed length may make the entry run past the end: read as a cut
    // only if nothing whole follows, which a CRC mismatch then shows.
    EXPECT_TRUE(reading.problem == RecordProblem::kCorrupt || reading.pass.cut) << at;
  }
  std::string flipped = whole;
  flipped[ends[2] + 5] ^= 1;  // inside the second intent's name
  EXPECT_EQ(ReadRecord(flipped).problem, RecordProblem::kCorrupt);
  EXPECT_EQ(ReadRecord(flipped).at, ends[2]);
  EXPECT_EQ(ReadRecord("renames.log\tline\n").problem, RecordProblem::kNotARecord);
  EXPECT_EQ(ReadRecord("NTRECORX").problem, RecordProblem::kNotARecord);
  EXPECT_EQ(ReadRecord(whole.substr(0, 9) + "x").problem, RecordProblem::kNotARecord);
}

// A kill just after the file was made, or between its first writes, leaves
// a record of a pass that renamed nothing, not one that stops every later
// --history and --undo of the folder.
TEST(RecordTest, ARecordCutBeforeItsPassBeganIsAPassThatRenamedNothing) {
  std::vector<std::size_t> ends;
  const std::string whole = SampleRecord(&ends);
  for (std::size_t size = 0; size < ends[0]; ++size) {
    for (const std::string& bytes :
         {whole.substr(0, size), whole.substr(0, size) + std::string(100, '\0')}) {
      const RecordReading reading = ReadRecord(bytes);
      ASSERT_EQ(reading.problem, RecordProblem::kNone) << size;
      EXPECT_TRUE(reading.pass.cut_before_start) << size;
      EXPECT_TRUE(reading.pass.renames.empty()) << size;
      EXPECT_TRUE(UndoOrder(reading.pass).empty()) << size;
    }
  }
  EXPECT_FALSE(ReadRecord(whole.substr(0, ends[0])).pass.cut_before_start);
}

TEST(RecordTest, RefusesALengthGoneWrongWithWholeEntriesAfterIt) {
  std::string bytes = RecordPreamble(1);
  EntryBuffer buffer;
  buffer.Begin(1766570000, 300, true, Identity(2, true), "/music");
  bytes += buffer.bytes();
  const std::size_t first = bytes.size();
  for (std::uint64_t i = 0; i < 300; ++i) {
    buffer.Clear();
    buffer.Intent("track_" + std::to_string(i) + "-dsp.mp3", "track " + std::to_string(i) + ".mp3");
    buffer.Done(Identity(100 + i, true));
    bytes += buffer.bytes();
  }
  ASSERT_EQ(ReadRecord(bytes).problem, RecordProblem::kNone);
  // The first intent's length gone wrong, with thousands of bytes of whole
  // entries after it: by its high byte past the end, by its low byte into
  // the entries after it.
  for (const std::size_t at : {first + 1, first}) {
    std::string corrupt = bytes;
    corrupt[at] = static_cast<char>(0xF0);
    const RecordReading reading = ReadRecord(corrupt);
    EXPECT_EQ(reading.problem, RecordProblem::kCorrupt) << at;
    EXPECT_EQ(reading.at, first) << at;
  }
}

TEST(RecordTest, ARenameCostsAtMost64BytesBesideItsNames) {
  EntryBuffer buffer;
  buffer.Intent("", "");
  EntryIdentity windows = Identity(~0ull, true);
  windows.serial_high = 1;  // the 128-bit file ID of ReFS
  buffer.Done(Identity(~0ull, true));
  EXPECT_LE(buffer.bytes().size(), 64u);
  buffer.Clear();
  buffer.Intent("", "");
  buffer.Done(windows);
  EXPECT_LE(buffer.bytes().size(), 72u);
}

}  // namespace
