// SPDX-License-Identifier: MIT
#include "run_record.h"

#include <cstdio>

#include "entry_reader.h"
#include "record_store.h"

std::string RunPreamble(std::uint16_t unit) { return PreambleOf(kRunMagic, kRunVersion, unit); }

void RunBuffer::Begin(std::int64_t time, std::uint32_t nanoseconds, std::uint64_t id, bool stable,
                      const EntryIdentity& top, std::string_view path) {
  Open('H');
  PutInteger(time);
  PutInteger(nanoseconds);
  PutInteger(id);
  PutInteger(static_cast<std::uint8_t>(stable ? 1 : 0));
  PutIdentity(top, true);
  PutName(path);
  Close();
}

void RunBuffer::Pass(const EntryIdentity& folder, bool stable, std::string_view path,
                     std::string_view record) {
  Open('P');
  PutIdentity(folder, true);
  PutInteger(static_cast<std::uint8_t>(stable ? 1 : 0));
  PutName(record);
  PutName(path);
  Close();
}

void RunBuffer::End(std::int64_t time, std::uint64_t passed, std::uint64_t renamed,
                    std::uint64_t kept, std::uint64_t failed) noexcept {
  Open('E');
  PutInteger(time);
  PutInteger(passed);
  PutInteger(renamed);
  PutInteger(kept);
  PutInteger(failed);
  Close();
}

void RunBuffer::Stopped(std::int64_t time) noexcept {
  Open('S');
  PutInteger(time);
  Close();
}

namespace {

// Reads the body `in` of an entry of `kind` into `run`: false where it is
// not an entry of a run's record, or out of place or range.
bool TakeRunEntry(RunRecord& run, bool& begun, char kind, Reader& in) {
  if (begun == (kind == 'H') || run.finished) return false;
  switch (kind) {
    case 'H': {
      begun = true;
      run.started = in.Take<std::int64_t>();
      run.started_nanoseconds = in.Take<std::uint32_t>();
      run.id = in.Take<std::uint64_t>();
      const std::uint8_t stable = in.Take<std::uint8_t>();
      run.stable = stable == 1;
      run.top = in.TakeIdentity(true);
      run.path = in.TakeName();
      return run.id != 0 && stable <= 1 && run.started_nanoseconds < 1000000000;
    }
    case 'P': {
      if (run.stopped) return false;
      RunFolder folder;
      folder.identity = in.TakeIdentity(true);
      const std::uint8_t stable = in.Take<std::uint8_t>();
      folder.stable = stable == 1;
      folder.record = in.TakeName();
      folder.path = in.TakeName();
      run.folders.push_back(std::move(folder));
      return stable <= 1 && IsPassName(run.folders.back().record);
    }
    case 'E':
      run.finished = true;
      run.ended = in.Take<std::int64_t>();
      run.passed = in.Take<std::uint64_t>();
      run.renamed = in.Take<std::uint64_t>();
      run.kept = in.Take<std::uint64_t>();
      run.failed = in.Take<std::uint64_t>();
      return true;
    case 'S':
      if (run.stopped) return false;
      run.stopped = true;
      in.Take<std::int64_t>();
      return true;
    default: return false;
  }
}

}  // namespace

RunReading ReadRunRecord(std::string_view bytes) {
  RunReading reading;
  reading.problem =
      ReadPreambleOf(bytes, kRunMagic, kRunVersion, reading.version, reading.run.unit);
  if (reading.problem == RecordProblem::kCorrupt) reading.at = kRunMagic.size();
  if (reading.problem != RecordProblem::kNone) return reading;
  bool begun = false;
  for (std::size_t at = kRecordPreambleSize; at < bytes.size();) {
    const std::string_view rest = bytes.substr(at);
    std::size_t body = 0;
    const Frame frame = ReadFrame(rest, body);
    if (frame == Frame::kCut) {
      reading.run.cut = true;
      break;
    }
    Reader in(rest.substr(3, frame == Frame::kWhole ? body : 0));
    if (frame != Frame::kWhole || !TakeRunEntry(reading.run, begun, rest[2], in) || !in.ok() ||
        !in.done()) {
      reading.problem = RecordProblem::kCorrupt;
      reading.at = at;
      return reading;
    }
    at += body + 7;
  }
  if (!begun) reading.problem = RecordProblem::kNotARecord;
  return reading;
}

std::string RunRecordName(std::uint64_t id) {
  char name[32];
  std::snprintf(name, sizeof name, "%016llx.run", static_cast<unsigned long long>(id));
  return name;
}

bool IsRunRecordName(std::string_view name) {
  return name.size() == 20 && name.ends_with(".run") &&
         name.substr(0, 16).find_first_not_of("0123456789abcdef") == std::string_view::npos;
}
