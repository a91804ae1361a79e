// SPDX-License-Identifier: MIT
#include "undo.h"

#include <gtest/gtest.h>

#include <string>

#include "cli.h"

namespace {

// The status of an undo that came to `applied`, or -1 where it failed
// (status 2, with the line said on standard error).
int StatusOf(const Applied& applied) {
  try {
    return ReportUndo(applied);
  } catch (const Failure&) {
    return -1;
  }
}

TEST(UndoTest, ReportsTheStatusOfWhatItPutBack) {
  struct Row {
    const char* what;
    Applied applied;
    int status;
  };
  const Row rows[] = {
      {"all restored", {3, 0, "", {}, false}, 0},
      {"some not restored", {2, 1, "", {}, false}, 3},
      {"nothing restored", {0, 2, "", {}, false}, 2},
      {"stopped before the first", {0, 0, "cannot write R", {}, false}, -1},
      {"stopped after the first", {1, 0, "cannot write R", {}, false}, 3},
      {"stopped after some", {2, 1, "cannot write R", {}, false}, 3},
      {"stopped as asked after some", {2, 0, "", {}, true}, 130},
      {"stopped as asked before the first", {0, 0, "", {}, true}, 130},
  };
  for (const Row& row : rows) EXPECT_EQ(StatusOf(row.applied), row.status) << row.what;
}

}  // namespace
