// SPDX-License-Identifier: MIT
#include "record.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "record_store.h"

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
  buffer.Begin(1766570000, 7, true, Identity(2, true), {0xF5F5, true, 77}, "/music/Live Set",
               0x0123456789ABCDEFu);
  add();
  buffer.Intent("a_x-dsp-ego.mp3", "a x-dsp.mp3");
  add();
  buffer.Done(Identity(11, true));
  add();
  buffer.Intent("b-dsp.mp3", "b.mp3");
  add();
  buffer.Failed(17);
  add();
  buffer.Intent("a x-dsp.mp3", "a x.mp3");
  add();
  buffer.Done(Identity(11, false));
  add();
  buffer.End(1766570001, 2, 1, 5);
  add();
  buffer.UndoBegins(1766570100);
  add();
  buffer.Restoring(2);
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
  EXPECT_TRUE(pass.has_marks);
  EXPECT_EQ(pass.marks.file_system, 0xF5F5u);
  EXPECT_TRUE(pass.marks.has_generation);
  EXPECT_EQ(pass.marks.generation, 77u);
  EXPECT_TRUE(pass.finished);
  EXPECT_FALSE(pass.cut);
  EXPECT_EQ(pass.undos, 1u);
  ASSERT_EQ(pass.renames.size(), 3u);
  EXPECT_EQ(pass.renames[0].old_name, "a_x-dsp-ego.mp3");
  EXPECT_EQ(pass.renames[0].new_name, "a x-dsp.mp3");
  EXPECT_EQ(pass.renames[0].outcome, RecordedRename::Outcome::kDone);
  const EntryIdentity want = Identity(11, true);
  EXPECT_TRUE(SameEntry(pass.renames[0].identity, want, true));
  EXPECT_TRUE(SameEntry(pass.renames[0].identity, want, false));
  EXPECT_EQ(pass.renames[0].identity.device, 0x803u);  // the folder's
  EXPECT_EQ(pass.renames[1].outcome, RecordedRename::Outcome::kFailed);
  EXPECT_EQ(pass.renames[1].error, 17);
  EXPECT_EQ(pass.renames[2].new_name, "a x.mp3");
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
  newer[8] = kRecordVersion + 1;
  EXPECT_EQ(ReadRecord(newer).problem, RecordProblem::kNewer);
  EXPECT_EQ(ReadRecord(newer).version, kRecordVersion + 1);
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
  buffer.Begin(1766570000, 300, true, Identity(2, true), {}, "/music");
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

// The entry `entry` without the `count` bytes at `at`, its length and CRC
// made anew.
std::string WithoutBytes(std::string_view entry, std::size_t at, std::size_t count) {
  std::string made(entry.substr(0, at));
  made.append(entry.substr(at + count, entry.size() - 4 - at - count));
  const std::size_t body = made.size() - 3;
  made[0] = static_cast<char>(body & 0xFF);
  made[1] = static_cast<char>(body >> 8);
  const std::uint32_t crc = Crc32(std::string_view(made).substr(2));
  for (int i = 0; i < 4; ++i) made.push_back(static_cast<char>(crc >> (8 * i)));
  return made;
}

// The entries of `record` one by one, each with its frame.
std::vector<std::string_view> Entries(const std::string& record) {
  std::vector<std::string_view> entries;
  for (std::size_t at = kRecordPreambleSize; at < record.size();) {
    const std::size_t body = static_cast<unsigned char>(record[at]) |
                             static_cast<std::size_t>(static_cast<unsigned char>(record[at + 1]))
                                 << 8;
    entries.push_back(std::string_view(record).substr(at, body + 7));
    at += body + 7;
  }
  return entries;
}

// The record of version 3 `record` (SampleRecord's) as version 2 wrote it:
// no run at the end of its 'H' entry.
std::string AsVersion2(const std::string& record) {
  std::string v2 = record.substr(0, kRecordPreambleSize);
  v2[8] = 2;
  for (const std::string_view entry : Entries(record))
    v2 += entry[2] == 'H' ? WithoutBytes(entry, entry.size() - 4 - 8, 8) : std::string(entry);
  return v2;
}

// The record of version 2 `record` (AsVersion2's) as version 1 wrote it:
// no file system nor generation in its 'H' entry (13 bytes before the
// path), and its 'E' entry without the closing line's counts.
std::string AsVersion1(const std::string& record) {
  std::string v1 = record.substr(0, kRecordPreambleSize);
  v1[8] = 1;
  const std::size_t path = std::string_view("/music/Live Set").size();
  for (std::size_t at = kRecordPreambleSize; at < record.size();) {
    const std::size_t body = static_cast<unsigned char>(record[at]) |
                             static_cast<std::size_t>(static_cast<unsigned char>(record[at + 1]))
                                 << 8;
    const std::string_view entry = std::string_view(record).substr(at, body + 7);
    if (entry[2] == 'H')
      v1 += WithoutBytes(entry, entry.size() - 4 - 2 - path - 13, 13);
    else if (entry[2] == 'E')
      v1 += WithoutBytes(entry, entry.size() - 4 - 16, 16);
    else if (entry[2] != 'R')  // version 1 wrote a restore after it alone
      v1 += entry;
    at += entry.size();
  }
  return v1;
}

TEST(RecordTest, ReadsEachVersion) {
  const std::string v3 = SampleRecord(), v2 = AsVersion2(v3);
  for (const auto& [version, bytes] :
       {std::pair{3, v3}, std::pair{2, v2}, std::pair{1, AsVersion1(v2)}}) {
    const RecordReading reading = ReadRecord(bytes);
    ASSERT_EQ(reading.problem, RecordProblem::kNone) << version;
    EXPECT_EQ(reading.version, version);
    EXPECT_EQ(reading.pass.run, version >= 3 ? 0x0123456789ABCDEFu : 0u);
    EXPECT_EQ(reading.pass.has_marks, version >= 2);
    EXPECT_EQ(reading.pass.marks.generation, version >= 2 ? 77u : 0u);
    EXPECT_EQ(reading.pass.has_counts, version >= 2);
    EXPECT_EQ(reading.pass.kept, version >= 2 ? 5u : 0u);
    EXPECT_EQ(reading.pass.path, "/music/Live Set");
    EXPECT_EQ(reading.pass.renames.size(), 3u);
    EXPECT_TRUE(reading.pass.renames[2].restored);
  }
}

// UTF-16LE, as a Windows record keeps a name.
std::string Utf16(std::u16string_view units) {
  std::string bytes;
  for (const char16_t unit : units) {
    bytes.push_back(static_cast<char>(unit & 0xFF));
    bytes.push_back(static_cast<char>(unit >> 8));
  }
  return bytes;
}

// A name of a record is what a pass can have renamed in its folder, and its
// new name what the pass stores for it; a record with one that is not is
// corrupt, however it came to be.
TEST(RecordTest, RefusesARecordWithANameAPassCannotHaveRecorded) {
  const struct {
    std::uint16_t unit;
    std::string old_name, new_name;
  } cases[] = {
      {1, "../x-dsp.txt", "../x.txt"},
      {1, "/abs/x-dsp.txt", "/abs/x.txt"},
      {1, "a/b-dsp.txt", "a/b.txt"},
      {1, std::string("a\0b-dsp.txt", 11), std::string("a\0b.txt", 7)},
      {1, ".", "."},
      {1, "..", ".."},
      {1, "", ""},
      {1, std::string(256, 'x') + "-dsp.mp3", std::string(256, 'x') + ".mp3"},
      {1, "a-dsp.txt", "b.txt"},      // not the cleaning's
      {1, "a-dsp.txt", "a-dsp.txt"},  // no rename at all
      {1, "a_b.txt", "a_b.txt"},
      {2, Utf16(u"..\\x-dsp.txt"), Utf16(u"..\\x.txt")},
      {2, Utf16(u"C:x-dsp.txt"), Utf16(u"C:x.txt")},
      {2, Utf16(u"a\x01-dsp.txt"), Utf16(u"a\x01.txt")},
      {2, Utf16(u"nul-dsp.txt"), Utf16(u"nul.txt")},
      {2, Utf16(u"x-dsp. "), Utf16(u"x-dsp. ")},             // ends in a space
      {2, Utf16(u"Caf\u00e9_x.mp3"), Utf16(u"Cafe x.mp3")},  // another letter
      {2, Utf16(u"x-dsp.txt"), "x.t"},                       // half a unit
  };
  for (const auto& c : cases) {
    std::string bytes = RecordPreamble(c.unit);
    EntryBuffer buffer;
    buffer.Begin(1766570000, 1, true, Identity(2, true), {}, c.unit == 1 ? "/m" : Utf16(u"C:\\m"));
    bytes += buffer.bytes();
    const std::size_t intent = bytes.size();
    buffer.Clear();
    buffer.Intent(c.old_name, c.new_name);
    buffer.Done(Identity(3, true));
    bytes += buffer.bytes();
    const RecordReading reading = ReadRecord(bytes);
    EXPECT_EQ(reading.problem, RecordProblem::kCorrupt) << c.old_name << " -> " << c.new_name;
    EXPECT_EQ(reading.at, intent) << c.old_name;
  }
  // What the passes store: the cleaning, and on Windows without the
  // trailing dots and spaces, whatever letters the name holds.
  EXPECT_TRUE(IsStoredCleaning("Caf\xc3\xa9_bpm.mp3", "Caf\xc3\xa9.mp3", 1));
  EXPECT_TRUE(IsStoredCleaning(Utf16(u"Caf\u00e9_x-dsp.mp3"), Utf16(u"Caf\u00e9 x.mp3"), 2));
  EXPECT_TRUE(IsStoredCleaning(Utf16(u"\u03a9 x_-dsp. "), Utf16(u"\u03a9 x"), 2));
  EXPECT_FALSE(IsStoredCleaning(Utf16(u"\u03a9 x_-dsp. "), Utf16(u"\u03a9 x "), 2));
  EXPECT_TRUE(IsEntryName(Utf16(u"\u03a9"), 2));
  EXPECT_TRUE(IsEntryName(std::string(255, 'x'), 1));
  EXPECT_FALSE(IsEntryName(Utf16(std::u16string(256, u'x')), 2));
}

TEST(RecordTest, OnlyTheLastIntentCanLackItsOutcome) {
  std::string bytes = RecordPreamble(1);
  EntryBuffer buffer;
  buffer.Begin(1766570000, 2, true, Identity(2, true), {}, "/m");
  buffer.Intent("a-dsp.txt", "a.txt");
  bytes += buffer.bytes();
  const std::size_t second = bytes.size();
  buffer.Clear();
  buffer.Intent("b-dsp.txt", "b.txt");
  bytes += buffer.bytes();
  EXPECT_EQ(ReadRecord(bytes).problem, RecordProblem::kCorrupt);
  EXPECT_EQ(ReadRecord(bytes).at, second);
}

// Entries in an order no pass or undo writes: a rename after the pass's
// end or an undo's beginning, a restore without its intent, a restore's
// intent followed by anything but its outcome.
TEST(RecordTest, RefusesEntriesInAnOrderNoPassWrites) {
  const auto record = [](const auto& add) {
    std::string bytes = RecordPreamble(1);
    EntryBuffer buffer;
    buffer.Begin(1766570000, 2, true, Identity(2, true), {}, "/m");
    buffer.Intent("a-dsp.txt", "a.txt");
    buffer.Done(Identity(3, true));
    bytes += buffer.bytes();
    buffer.Clear();
    add(buffer);
    return ReadRecord(bytes + std::string(buffer.bytes())).problem;
  };
  EXPECT_EQ(record([](EntryBuffer& b) { b.End(0, 1, 0, 0), b.Restoring(0), b.Restored(0); }),
            RecordProblem::kNone);
  EXPECT_EQ(record([](EntryBuffer& b) { b.End(0, 1, 0, 0), b.Intent("b-dsp.txt", "b.txt"); }),
            RecordProblem::kCorrupt);
  EXPECT_EQ(record([](EntryBuffer& b) { b.UndoBegins(0), b.Done(Identity(4, true)); }),
            RecordProblem::kCorrupt);
  EXPECT_EQ(record([](EntryBuffer& b) { b.Restored(0); }), RecordProblem::kCorrupt);
  EXPECT_EQ(record([](EntryBuffer& b) { b.Restoring(0), b.UndoBegins(0); }),
            RecordProblem::kCorrupt);
  // A stop comes after an outcome, once, and nothing of the pass after it.
  EXPECT_EQ(record([](EntryBuffer& b) { b.Stopped(0), b.End(0, 1, 0, 0), b.Restoring(0); }),
            RecordProblem::kNone);
  EXPECT_EQ(record([](EntryBuffer& b) { b.Stopped(0), b.Intent("b-dsp.txt", "b.txt"); }),
            RecordProblem::kCorrupt);
  EXPECT_EQ(record([](EntryBuffer& b) { b.Intent("b-dsp.txt", "b.txt"), b.Stopped(0); }),
            RecordProblem::kCorrupt);
  EXPECT_EQ(record([](EntryBuffer& b) { b.Stopped(0), b.Stopped(0); }), RecordProblem::kCorrupt);
  EXPECT_EQ(record([](EntryBuffer& b) { b.End(0, 1, 0, 0), b.Stopped(0); }),
            RecordProblem::kCorrupt);
}

TEST(RecordTest, BoundsARecordByItsListedCount) {
  // A real pass of 300 entries, each renamed once and undone, fits easily.
  EXPECT_GT(RecordSizeBound(300, 1), 300u * 4 * (7 + 2 * 257 + 56 + 11 + 15));
  EXPECT_LT(RecordSizeBound(0, 2), 100'000'000u);   // a 3 GB record of nothing is refused
  EXPECT_LT(RecordSizeBound(~0ull, 2), ~0ull / 2);  // never wraps
}

// The record of the pass at its longest: its largest 'H' entry (the whole
// buffer), its stop and its 'E', and for each rename the longest intent and outcome
// EntryBuffer writes, the restore of it and an undo's beginning.
TEST(RecordTest, BoundsARecordByTheLongestEntriesAPassAndItsUndosWrite) {
  EntryIdentity longest = Identity(~0ull, true);
  longest.serial_high = ~0ull;
  for (const std::uint16_t unit : {1, 2}) {
    EntryBuffer buffer;
    const std::string name(255u * unit, 'x');
    buffer.Intent(name, name);
    buffer.Done(longest);
    buffer.Restoring(0);
    buffer.Restored(0);
    buffer.UndoBegins(0);
    const std::uint64_t rename = buffer.bytes().size();
    buffer.Clear();
    buffer.Stopped(0);
    buffer.End(0, 0, 0, 0);
    const std::uint64_t pass =
        kRecordPreambleSize + EntryBuffer::kEntryBufferSize + buffer.bytes().size();
    for (const std::uint64_t listed : {0u, 1u, 300u})
      EXPECT_EQ(RecordSizeBound(listed, unit),
                pass + (listed * kRenamesPerListed + kRenamesUnlisted) * rename)
          << unit << " " << listed;
  }
  // It grows up to 2^32 entries listed, and no further.
  EXPECT_LT(RecordSizeBound((1ull << 32) - 1, 2), RecordSizeBound(1ull << 32, 2));
  EXPECT_EQ(RecordSizeBound(1ull << 32, 2), RecordSizeBound(~0ull, 2));
}

TEST(RecordTest, TheCrcIsTheIeee8023One) { EXPECT_EQ(Crc32("123456789"), 0xCBF43926u); }

// A path is cut only where it does not fit, and cut() says so exactly.
TEST(RecordTest, APathIsCutWhereItDoesNotFitAndOnlyThere) {
  for (std::size_t size = 1850; size < 2000; ++size) {
    const std::string path(size, 'p');
    EntryBuffer buffer;
    buffer.Begin(1766570000, 1, true, Identity(2, true), {}, path);
    const RecordReading reading = ReadRecord(RecordPreamble(1) + std::string(buffer.bytes()));
    ASSERT_EQ(reading.problem, RecordProblem::kNone) << size;
    EXPECT_TRUE(path.starts_with(reading.pass.path)) << size;
    EXPECT_EQ(buffer.cut(), reading.pass.path.size() < size) << size;
  }
}

// The last entry, partly there: a cut where its length is that of an entry
// (at most the buffer, 2048 bytes), else a length gone wrong; and where all
// of it is there but zeros stand for some of it, a cut too.
TEST(RecordTest, ReadsTheLastEntryAsCutOnlyWhereItCanBe) {
  std::string head = RecordPreamble(1);
  EntryBuffer buffer;
  buffer.Begin(1766570000, 1, true, Identity(2, true), {}, "/m");
  head += buffer.bytes();
  const struct {
    std::uint16_t length;
    bool cut;
  } cases[] = {{2041, true}, {2042, false}, {0xF000, false}};
  for (const auto& c : cases) {
    std::string bytes = head;
    bytes += static_cast<char>(c.length & 0xFF);
    bytes += static_cast<char>(c.length >> 8);
    bytes += "Ixy";
    const RecordReading reading = ReadRecord(bytes);
    EXPECT_EQ(reading.problem, c.cut ? RecordProblem::kNone : RecordProblem::kCorrupt) << c.length;
    EXPECT_EQ(reading.pass.cut, c.cut) << c.length;
  }
  buffer.Clear();
  buffer.Intent("a-dsp.txt", "a.txt");
  std::string zeroed(buffer.bytes());
  ASSERT_NE(zeroed.back(), '\0');  // the CRC's last byte written
  std::fill(zeroed.begin() + 5, zeroed.end() - 4, '\0');
  for (const std::size_t tail : {0, 100}) {
    const RecordReading reading = ReadRecord(head + zeroed + std::string(tail, '\0'));
    EXPECT_EQ(reading.problem, RecordProblem::kNone) << tail;
    EXPECT_TRUE(reading.pass.cut) << tail;
    EXPECT_EQ(reading.pass.whole, head.size()) << tail;
  }
}

TEST(RecordTest, RefusesTheRestoreOfARenameThatIsNotThere) {
  std::vector<std::size_t> ends;
  const std::string whole = SampleRecord(&ends);
  EntryBuffer buffer;
  buffer.UndoBegins(1766570200);
  buffer.Restoring(3);  // the pass made three
  const RecordReading reading = ReadRecord(whole + std::string(buffer.bytes()));
  EXPECT_EQ(reading.problem, RecordProblem::kCorrupt);
  EXPECT_EQ(reading.at, whole.size() + 15);
}

TEST(RecordStoreNamesTest, TellsTheNamesOfRecordsAndKeys) {
  const struct {
    const char* name;
    bool pass, key;
  } cases[] = {
      {"000001.pass", true, false},
      {"00001.pass", false, false},
      {"12345678901234567890.pass", true, false},  // 64 bits' worth of digits
      {"123456789012345678901.pass", false, false},
      {"00000a.pass", false, false},
      {"803-1234", false, true},
      {"1-2", false, true},
      {"803-1234-1", false, true},
      {"ffffffffffffffff-ffffffffffffffff", false, true},
      {"1ffffffffffffffff-1", false, false},
      {"g803-1234", false, false},
      {"-1234", false, false},
      {"803", false, false},
      {"1-2-3-4", false, false},
      {"803-", false, false},
      {"path-0123456789abcdef", false, true},
      {"path-0123456789abcde", false, false},
      {"path-0123456789abcdef0", false, false},
      {"path-0123456789abcdeg", false, false},
      {"path-g123456789abcdef", false, false},
      {"1-2-", false, false},
      {"lock", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsPassName(c.name), c.pass) << c.name;
    EXPECT_EQ(IsKeyName(c.name), c.key) << c.name;
  }
  EntryIdentity refs;  // a 128-bit file ID
  refs.device = 0x803;
  refs.serial = 0x1234;
  refs.serial_high = 0xa;
  EXPECT_EQ(FolderKey(refs, true, "/m"), "803-1234-a");
}

}  // namespace
