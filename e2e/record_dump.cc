// SPDX-License-Identifier: MIT
// For the tests of nametidy-here: the renames of a record, one a line:
// D (made), F (failed) or P (the record ends before its outcome), R where
// an undo restored it, then the old and the new name, tab-separated. Then
// "stopped" if the pass's stop at the user's asking is recorded, "end" if
// its end is, and "cut" if its tail was cut.
#include <cstdio>

#include "record.h"
#include "state_files.h"

int main(int argc, char** argv) {
  std::string bytes;
  if (argc != 2 || !ReadRecordFile(argv[1], bytes).empty()) return 2;
  const RecordReading reading = ReadRecord(bytes);
  if (reading.problem != RecordProblem::kNone) return 3;
  for (const RecordedRename& rename : reading.pass.renames) {
    const char outcome = rename.outcome == RecordedRename::Outcome::kDone     ? 'D'
                         : rename.outcome == RecordedRename::Outcome::kFailed ? 'F'
                                                                              : 'P';
    std::printf("%c%s\t%s\t%s\n", outcome, rename.restored ? "R" : "", rename.old_name.c_str(),
                rename.new_name.c_str());
  }
  if (reading.pass.stopped) std::printf("stopped\n");
  if (reading.pass.finished) std::printf("end\n");
  if (reading.pass.cut) std::printf("cut\n");
  return 0;
}
