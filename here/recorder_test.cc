// SPDX-License-Identifier: MIT
#include "recorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "enter_wait.h"
#include "folder.h"
#include "folder_listing.h"
#include "here_names.h"
#include "system_error.h"

namespace {

// What the recorder tells during the pass.
std::string told;
void Tell(std::string_view text) { told += text; }

// A record in memory, whose `fail_at`th Append (from 1; 0: none) and every
// one after, or whose Sync, fails with ENOSPC.
class MemorySink final : public RecordSink {
 public:
  std::string bytes;
  int fail_at = 0;
  bool fail_sync = false;
  bool Append(std::string_view more) noexcept override {
    if (fail_at != 0 && ++appends_ >= fail_at) return Failed();
    bytes += more;
    return true;
  }
  bool Sync() noexcept override { return !fail_sync || Failed(); }
  bool SyncFolder() noexcept override { return true; }
  std::int32_t error() const noexcept override { return error_; }

 private:
  bool Failed() {
    error_ = ENOSPC;
    return false;
  }
  int appends_ = 0;
  std::int32_t error_ = 0;
};

// One visit of the pass: the rename of `old_name` to `new_name` asked for,
// and made (of the entry of `serial`), or failed with ENOENT (`made`
// false).
struct Visit {
  const char* old_name;
  const char* new_name;
  bool made = true;
  std::uint64_t serial = 1;
};

// The preview's word on a name it listed.
struct Listed {
  const char* name;
  std::uint8_t promise;
};

// What the recorder made of a pass.
struct Recorded {
  std::vector<bool> asked;  // Renaming's answer, by visit
  PassReport report;
  int error = 0;
  bool stopped = false, stopped_at_asking = false;
  PassRecord pass;  // as its record reads back
};

// A stop the user asks for once the pass has asked to rename `stop_at`
// entries (never where negative).
int stop_at = -1, renamings = 0;
bool StopAtItsTurn() noexcept { return stop_at >= 0 && renamings++ >= stop_at; }

Recorded Record(const std::vector<Listed>& preview, const std::vector<Visit>& visits,
                MemorySink& sink, const std::vector<std::string>& held = {}) {
  NameTable names;
  std::vector<std::uint8_t> promises;
  for (const Listed& listed : preview) {
    names.Add(listed.name);
    promises.push_back(listed.promise);
  }
  const NameIndex<NameTable> index(names);
  NameRules rules;
  rules.held = held;
  Recorded recorded;
  told.clear();
  renamings = 0;
  Recorder recorder(sink, index, promises, visits.size(), rules, Tell, StopAtItsTurn);
  for (const Visit& visit : visits) {
    const NameString old_name = MakeName(visit.old_name), new_name = MakeName(visit.new_name);
    const bool asked = recorder.Renaming(old_name, new_name);
    recorded.asked.push_back(asked);
    if (!asked) continue;
    EntryIdentity identity;
    identity.known = true;
    identity.serial = visit.serial;
    if (visit.made)
      recorder.Renamed(old_name, new_name, identity);
    else
      recorder.NotRenamed(old_name, new_name, ENOENT);
  }
  recorded.error = recorder.Finish(1000, 7);
  recorded.stopped = recorder.stopped();
  recorded.stopped_at_asking = recorder.stopped_at_asking();
  recorded.report = recorder.report();
  EntryBuffer head;
  head.Begin(999, names.size(), true, EntryIdentity{}, FolderMarks{}, "/f");
  RecordReading reading =
      ReadRecord(RecordPreamble(kRecordUnit) + std::string(head.bytes()) + sink.bytes);
  EXPECT_EQ(reading.problem, RecordProblem::kNone) << reading.at << " of " << sink.bytes.size();
  EXPECT_TRUE(ReadableNames(reading.pass));
  recorded.pass = std::move(reading.pass);
  return recorded;
}

constexpr std::uint8_t kRename = kToRename | kStill, kKeep = kToKeep | kStill;

// Long for its table, one row a case; the checks after it are few.
TEST(RecorderTest, CountsAndTellsEachRenameInThePreviewsWords) {
  const std::string kept_a = "\nkept: a_1 (" + DescribeError(ENOENT) + ")\n";
  struct Row {
    const char* what;
    std::vector<Listed> preview;
    std::vector<Visit> visits;
    std::size_t renamed, again, promised_renamed, failed;
    std::string told;
  };
  const Row rows[] = {
      {"a rename the preview promised", {{"a_1", kRename}}, {{"a_1", "a 1"}}, 1, 0, 1, 0, ""},
      {"a second visit, under the name the pass gave",
       {{"x-dsp-ego.mp3", kRename}},
       {{"x-dsp-ego.mp3", "x-dsp.mp3"}, {"x-dsp.mp3", "x.mp3"}},
       1,
       1,
       1,
       0,
       "\nrenamed again: x-dsp.mp3 -> x.mp3 (listed again under its new name)\n"},
      {"another link of the file, under a name of its own",
       {{"a_1", kRename}, {"b_1", kRename}},
       {{"a_1", "a 1"}, {"b_1", "b 1"}},
       2,
       0,
       2,
       0,
       ""},
      {"a rename of an entry the preview kept",
       {{"a_1", kKeep}},
       {{"a_1", "a 1"}},
       1,
       0,
       1,
       0,
       "\nrenamed: a_1 -> 'a 1' (the preview kept it)\n"},
      {"a rename of an entry not in the preview",
       {},
       {{"a_1", "a 1"}},
       1,
       0,
       0,
       0,
       "\nrenamed: a_1 -> 'a 1' (not in the preview)\n"},
      {"a promised rename gone since the preview",
       {{"a_1", kToRename}},
       {{"a_1", "a 1"}},
       1,
       0,
       0,
       0,
       ""},
      {"a name renamed twice (an entry made under it meanwhile) counts once",
       {{"a_1", kRename}},
       {{"a_1", "a 1", true, 1}, {"a_1", "a 1", true, 2}},
       2,
       0,
       1,
       0,
       ""},
      {"a promised rename that failed",
       {{"a_1", kRename}},
       {{"a_1", "a 1", false}},
       0,
       0,
       0,
       1,
       kept_a},
      {"a failure under a name renamed already (a look-alike)",
       {{"a_1", kRename}},
       {{"a_1", "a 1", true, 1}, {"a_1", "a 1", false, 2}},
       1,
       0,
       1,
       0,
       ""},
      {"a failure of an entry the preview kept",
       {{"a_1", kKeep}},
       {{"a_1", "a 1", false}},
       0,
       0,
       0,
       0,
       ""},
  };
  for (const Row& row : rows) {
    MemorySink sink;
    const Recorded recorded = Record(row.preview, row.visits, sink);
    EXPECT_EQ(recorded.report.renamed, row.renamed) << row.what;
    EXPECT_EQ(recorded.report.again, row.again) << row.what;
    EXPECT_EQ(recorded.report.promised_renamed, row.promised_renamed) << row.what;
    EXPECT_EQ(recorded.report.failed, row.failed) << row.what;
    EXPECT_EQ(told, row.told) << row.what;
    // The record: every visit, its outcome, and the closing counts.
    ASSERT_EQ(recorded.pass.renames.size(), row.visits.size()) << row.what;
    for (std::size_t i = 0; i < row.visits.size(); ++i) {
      const RecordedRename& rename = recorded.pass.renames[i];
      EXPECT_EQ(rename.old_name, row.visits[i].old_name) << row.what;
      EXPECT_EQ(rename.new_name, row.visits[i].new_name) << row.what;
      EXPECT_EQ(rename.outcome, row.visits[i].made ? RecordedRename::Outcome::kDone
                                                   : RecordedRename::Outcome::kFailed)
          << row.what;
    }
    EXPECT_TRUE(recorded.pass.finished) << row.what;
    EXPECT_TRUE(recorded.pass.has_counts) << row.what;
    EXPECT_EQ(recorded.pass.made, row.renamed + row.again) << row.what;
    EXPECT_EQ(recorded.pass.again, row.again) << row.what;
    EXPECT_EQ(recorded.pass.kept, 7u) << row.what;
    EXPECT_EQ(recorded.error, 0) << row.what;
  }
}

TEST(RecorderTest, RenamesOnlyWhatItCanRecord) {
  struct Row {
    const char* what;
    int fail_at;  // the Append that fails, from 1
    bool fail_sync;
    std::vector<bool> asked;  // by visit
    std::size_t recorded;     // renames in the record
    bool finished;
    int error;
    bool stopped;
  };
  const Row rows[] = {
      {"all written", 0, false, {true, true, false}, 2, true, 0, false},
      {"the first intent cannot be written",
       1,
       false,
       {false, false, false},
       0,
       false,
       ENOSPC,
       true},
      {"the second intent cannot be written",
       2,
       false,
       {true, false, false},
       1,
       false,
       ENOSPC,
       true},
      {"the end cannot be written", 3, false, {true, true, false}, 2, false, ENOSPC, false},
      {"the end cannot be flushed", 0, true, {true, true, false}, 2, true, ENOSPC, false},
  };
  // The third visit is of a held name: never renamed.
  const std::vector<Visit> visits = {{"a_1", "a 1"}, {"b_1", "b 1"}, {"state_1", "state 1"}};
  for (const Row& row : rows) {
    MemorySink sink;
    sink.fail_at = row.fail_at;
    sink.fail_sync = row.fail_sync;
    const Recorded recorded =
        Record({{"a_1", kRename}, {"b_1", kRename}}, visits, sink, {"state_1"});
    EXPECT_EQ(recorded.asked, row.asked) << row.what;
    EXPECT_EQ(recorded.pass.renames.size(), row.recorded) << row.what;
    EXPECT_EQ(recorded.pass.finished, row.finished) << row.what;
    EXPECT_EQ(recorded.error, row.error) << row.what;
    EXPECT_EQ(recorded.stopped, row.stopped) << row.what;
  }
}

TEST(RecorderTest, StopsBeforeTheNextRenameWhenAskedAndRecordsTheStop) {
  struct Row {
    const char* what;
    int stop_at;              // the renames asked for before the stop
    std::vector<bool> asked;  // by visit
  };
  const Row rows[] = {
      {"no stop", -1, {true, true, true}},
      {"a stop before the first rename", 0, {false, false, false}},
      {"a stop after the first rename", 1, {true, false, false}},
      {"a stop after the last rename", 3, {true, true, true}},
  };
  const std::vector<Visit> visits = {{"a_1", "a 1"}, {"b_1", "b 1", false}, {"c_1", "c 1"}};
  for (const Row& row : rows) {
    MemorySink sink;
    stop_at = row.stop_at;
    const Recorded recorded =
        Record({{"a_1", kRename}, {"b_1", kRename}, {"c_1", kRename}}, visits, sink);
    stop_at = -1;
    EXPECT_EQ(recorded.asked, row.asked) << row.what;
    const std::size_t made =
        static_cast<std::size_t>(std::count(row.asked.begin(), row.asked.end(), true));
    // Each rename asked for with its outcome, the stop after them, then the end.
    ASSERT_EQ(recorded.pass.renames.size(), made) << row.what;
    for (const RecordedRename& rename : recorded.pass.renames)
      EXPECT_NE(rename.outcome, RecordedRename::Outcome::kPending) << row.what;
    const bool stopped = row.stop_at >= 0 && row.stop_at < 3;
    EXPECT_EQ(recorded.stopped_at_asking, stopped) << row.what;
    EXPECT_EQ(recorded.pass.stopped, stopped) << row.what;
    EXPECT_TRUE(recorded.pass.finished) << row.what;
    EXPECT_FALSE(recorded.stopped) << row.what;  // not for want of a record
    EXPECT_EQ(recorded.error, 0) << row.what;
  }
}

}  // namespace
