// SPDX-License-Identifier: MIT
#include "run_record.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "record.h"
#include "record_store.h"

namespace {

EntryIdentity Folder(std::uint64_t serial) {
  EntryIdentity identity;
  identity.known = true;
  identity.kind = EntryKind::kDirectory;
  identity.device = 0x801;
  identity.serial = serial;
  identity.has_birth = true;
  identity.birth_seconds = 1766570000;
  return identity;
}

// A run's record: its beginning, then what `add` writes after it.
std::string RunOf(const std::function<void(RunBuffer&)>& add) {
  std::string bytes = RunPreamble(1);
  RunBuffer buffer;
  buffer.Begin(1766570000, 999999999, 0xABCDu, true, Folder(2), "/music");
  bytes += buffer.bytes();
  buffer.Clear();
  add(buffer);
  return bytes + std::string(buffer.bytes());
}

void TwoPasses(RunBuffer& buffer) {
  buffer.Pass(Folder(3), true, "/music/A_lbum", "000001.pass");
  buffer.Pass(Folder(2), false, "/music", "000007.pass");
  buffer.End(1766570009, 2, 40, 3, 1);
}

TEST(RunRecordTest, ReadsBackEveryFieldAsWritten) {
  const RunReading reading = ReadRunRecord(RunOf(TwoPasses));
  ASSERT_EQ(reading.problem, RecordProblem::kNone);
  const RunRecord& run = reading.run;
  EXPECT_EQ(run.started, 1766570000);
  EXPECT_EQ(run.started_nanoseconds, 999999999u);
  EXPECT_EQ(run.id, 0xABCDu);
  EXPECT_EQ(run.top.serial, 2u);
  EXPECT_EQ(run.path, "/music");
  ASSERT_EQ(run.folders.size(), 2u);
  EXPECT_EQ(run.folders[0].path, "/music/A_lbum");
  EXPECT_EQ(run.folders[0].record, "000001.pass");
  EXPECT_EQ(run.folders[0].identity.serial, 3u);
  EXPECT_TRUE(run.folders[0].stable);
  EXPECT_FALSE(run.folders[1].stable);
  EXPECT_TRUE(run.finished);
  EXPECT_EQ(run.ended, 1766570009);
  EXPECT_EQ(run.passed, 2u);
  EXPECT_EQ(run.renamed, 40u);
  EXPECT_EQ(run.kept, 3u);
  EXPECT_EQ(run.failed, 1u);
  EXPECT_FALSE(run.cut);
}

// A run killed on its way is read up to its last whole entry; one cut
// before its beginning was whole is no run at all.
TEST(RunRecordTest, ARunCutAnywhereIsReadUpToItsLastWholeEntry) {
  const std::string whole = RunOf(TwoPasses);
  for (std::size_t size = 0; size < whole.size(); ++size) {
    const RunReading reading = ReadRunRecord(whole.substr(0, size));
    if (reading.problem == RecordProblem::kNotARecord) continue;  // before 'H' was whole
    ASSERT_EQ(reading.problem, RecordProblem::kNone) << size;
    EXPECT_FALSE(reading.run.finished) << size;
    EXPECT_LE(reading.run.folders.size(), 2u);
  }
  EXPECT_EQ(ReadRunRecord(RunOf([](RunBuffer&) {}).substr(0, 30)).problem,
            RecordProblem::kNotARecord);
}

TEST(RunRecordTest, RefusesWhatNoRunWrites) {
  const struct {
    const char* what;
    std::function<void(RunBuffer&)> add;
  } cases[] = {
      {"a second beginning", [](RunBuffer& b) { b.Begin(0, 0, 1, true, Folder(2), "/m"); }},
      {"a pass after the end",
       [](RunBuffer& b) { b.End(0, 0, 0, 0, 0), b.Pass(Folder(3), true, "/m/a", "000001.pass"); }},
      {"a pass after the stop",
       [](RunBuffer& b) { b.Stopped(0), b.Pass(Folder(3), true, "/m/a", "000001.pass"); }},
      {"a record that is not a pass's",
       [](RunBuffer& b) { b.Pass(Folder(3), true, "/m/a", "../x.pass"); }},
      {"two stops", [](RunBuffer& b) { b.Stopped(0), b.Stopped(0); }},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ReadRunRecord(RunOf(c.add)).problem, RecordProblem::kCorrupt) << c.what;
  std::string no_id = RunPreamble(1);
  RunBuffer buffer;
  buffer.Begin(0, 0, 0, true, Folder(2), "/m");
  EXPECT_EQ(ReadRunRecord(no_id + std::string(buffer.bytes())).problem, RecordProblem::kCorrupt);
  std::string newer = RunOf(TwoPasses);
  newer[8] = kRunVersion + 1;
  EXPECT_EQ(ReadRunRecord(newer).problem, RecordProblem::kNewer);
  // A pass's record is not a run's, nor the other way round.
  EXPECT_EQ(ReadRunRecord(RecordPreamble(1) + "0000").problem, RecordProblem::kNotARecord);
  EXPECT_EQ(ReadRecord(RunOf(TwoPasses)).problem, RecordProblem::kNotARecord);
}

TEST(RunRecordTest, IsReadWithinItsOwnBound) {
  const std::string run = RunOf(TwoPasses);
  std::size_t at = 0;
  const ReadCall read = [&](std::span<char> buffer, std::int32_t&) -> std::int64_t {
    const std::size_t got = std::min(buffer.size(), run.size() - at);
    run.copy(buffer.data(), got, at);
    at += got;
    return static_cast<std::int64_t>(got);
  };
  std::string bytes;
  const std::string path = "/s/runs/" + RunRecordName(0xABCDu);
  EXPECT_EQ(ReadWithinBound(path, run.size(), read, bytes), "");
  EXPECT_EQ(bytes, run);
  at = 0;
  EXPECT_NE(ReadWithinBound(path, kRunSizeBound + 1, read, bytes), "");
  // Under a pass's name it is no record at all: only its head is read.
  at = 0;
  EXPECT_EQ(ReadWithinBound("/s/key/000001.pass", kRunSizeBound, read, bytes), "");
  EXPECT_LE(bytes.size(), kRecordPreambleSize + EntryBuffer::kEntryBufferSize);
}

TEST(RunRecordTest, NamesARunByItsId) {
  EXPECT_EQ(RunRecordName(0xABCDu), "000000000000abcd.run");
  EXPECT_TRUE(IsRunRecordName(RunRecordName(~0ull)));
  for (const char* name : {"000000000000abcd.pass", "00000000000abcd.run", "000000000000ABCD.run",
                           "../00000000000abc.run", "runs"})
    EXPECT_FALSE(IsRunRecordName(name)) << name;
}

}  // namespace
