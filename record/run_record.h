// SPDX-License-Identifier: MIT
// The record of a run of nametidy-here --recursive: the passes of the
// folders of one tree made after one question, tied into one run, so that
// one undo can put the whole tree back. Each folder's pass is recorded in
// its own record (record.h), which names the run; the run's record names
// each pass, and is kept apart from the folders' records, in the state
// folder's "runs" folder (state_files.h), under a name of its own id.
//
// A run's record is framed as a pass's record is (the same entries' frame
// and CRC, read up to its last whole entry):
//
//   "NTRUNREC"  u16 version (kRunVersion)  u16 bytes per unit of a name
//   'H' the run begins: i64 time, u32 nanoseconds (which order the runs
//       of one second), u64 its id (never 0), u8 1 where
//       identities are stable, the top folder's identity, its path (a name)
//   'P' a folder's pass begins, written once its record's 'H' entry is on
//       the disk and before its first rename: the folder's identity, u8 1
//       where identities are stable there, the name of its pass's record
//       in the folder's records (IsPassName, ASCII), and its path (a name)
//   'E' the run is over: i64 time, u64 folders passed, u64 renamed, u64
//       kept, u64 folders that could not be passed
//   'S' the run was stopped at the user's asking: i64 time; its 'E' follows
// A folder's pass is one of the run only where its record names the run's
// id too: a record deleted, and its number given to another pass since, is
// not taken for the run's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "entry_identity.h"
#include "record.h"

inline constexpr std::uint16_t kRunVersion = 1;
inline constexpr std::string_view kRunMagic = "NTRUNREC";

// The largest run's record that is read: a run of a million folders with
// long paths fits.
inline constexpr std::uint64_t kRunSizeBound = std::uint64_t{1} << 30;

// The preamble of a run's record whose names have `unit` bytes per unit.
std::string RunPreamble(std::uint16_t unit);

// The entries of a run's record, as EntryBuffer writes a pass's.
class RunBuffer : public EntryBuffer {
 public:
  void Begin(std::int64_t time, std::uint32_t nanoseconds, std::uint64_t id, bool stable,
             const EntryIdentity& top, std::string_view path);
  void Pass(const EntryIdentity& folder, bool stable, std::string_view path,
            std::string_view record);
  void End(std::int64_t time, std::uint64_t passed, std::uint64_t renamed, std::uint64_t kept,
           std::uint64_t failed) noexcept;
  void Stopped(std::int64_t time) noexcept;
};

// One folder's pass of a run, as the run's record names it.
struct RunFolder {
  EntryIdentity identity;
  bool stable = true;
  std::string path;    // where it was when it was passed
  std::string record;  // the name of its pass's record
};

// A run as its record tells it.
struct RunRecord {
  std::uint16_t unit = 1;
  std::int64_t started = 0, ended = 0;
  std::uint32_t started_nanoseconds = 0;
  std::uint64_t id = 0;
  bool stable = true;
  EntryIdentity top;
  std::string path;
  std::vector<RunFolder> folders;  // in the order they were passed: deepest first
  bool finished = false, stopped = false, cut = false;
  std::uint64_t passed = 0, renamed = 0, kept = 0, failed = 0;  // its 'E' entry's
};

struct RunReading {
  RecordProblem problem = RecordProblem::kNone;
  std::uint16_t version = 0;  // kNewer: the record's
  std::size_t at = 0;         // kCorrupt: the offset of the faulty entry
  RunRecord run;
};

// Reads the run's record `bytes`, up to its last whole entry. One cut
// before its 'H' entry was whole is not a run: kNotARecord.
RunReading ReadRunRecord(std::string_view bytes);

// The name of the record of the run `id`, and whether `name` is one.
std::string RunRecordName(std::uint64_t id);
bool IsRunRecordName(std::string_view name);
