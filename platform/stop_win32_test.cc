// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "stop.h"

namespace {

// Waits up to two seconds for a stop to be asked for.
bool StopComes() {
  for (int i = 0; i < 400 && !StopAsked(); ++i) Sleep(5);
  return StopAsked();
}

// The console window closed: Windows ends the process soon after the
// handler returns, so it holds the process until the stop is recorded.
// Wine cannot close a console window, so the handler is called as Windows
// would call it, on a thread of its own.
TEST(StopTest, HoldsAWindowClosedUntilTheStopIsRecorded) {
  CatchStop();
  std::atomic<bool> returned{false};
  int result = 0;
  std::thread handler([&] {
    result = StopHandler(CTRL_CLOSE_EVENT);
    returned = true;
  });
  EXPECT_TRUE(StopComes());
  Sleep(300);
  EXPECT_FALSE(returned) << "the handler returned before the stop was recorded";
  const auto released = std::chrono::steady_clock::now();
  ReleaseStop();
  handler.join();
  EXPECT_LT(std::chrono::steady_clock::now() - released, std::chrono::seconds(2));
  EXPECT_EQ(result, TRUE);
}

TEST(StopTest, TakesCtrlBreakAsAStopAndLeavesOtherEventsAlone) {
  CatchStop();
  EXPECT_EQ(StopHandler(CTRL_BREAK_EVENT), TRUE);
  EXPECT_TRUE(StopAsked());
  EXPECT_EQ(StopHandler(0x7777), FALSE);
  ReleaseStop();
}

// Ctrl+C as the console sends it, in a console of this process's own, so
// that no other process is sent it.
TEST(StopTest, TakesCtrlCFromTheConsoleAsAStop) {
  FreeConsole();
  if (!AllocConsole()) GTEST_SKIP() << "no console can be made here: error " << GetLastError();
  SetConsoleCtrlHandler(nullptr, FALSE);  // Ctrl+C taken, where a new group ignored it
  CatchStop();
  if (!GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0))
    GTEST_SKIP() << "Ctrl+C cannot be sent here (GenerateConsoleCtrlEvent: error " << GetLastError()
                 << ")";
  EXPECT_TRUE(StopComes()) << "Ctrl+C sent, and no stop came";
  ReleaseStop();
}

}  // namespace
