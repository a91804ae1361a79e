// SPDX-License-Identifier: MIT
// The progress line of long work (a pass, a tree's run, an undo): on a
// terminal only, on standard error, once the work has lasted ProgressDelay;
// redrawn in place with a carriage return, at most ten times a second, and
// cleared at the end and before any other text is said.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>

// How long work goes before its progress line is shown: about a second.
// progress_delay.cc's; a test program links its own instead.
std::chrono::milliseconds ProgressDelay() noexcept;

// The words of a progress line: `done` entries `verb` ("renamed"), and
// where the work goes through more than one folder, the folders done of
// them all.
std::string ProgressText(std::size_t done, const char* verb, std::size_t folders_done,
                         std::size_t folders);

class ProgressLine {
 public:
  // `folders`: how many folders the work goes through; `verb`: what is
  // done to an entry, as its count reads ("renamed", "restored").
  ProgressLine(std::size_t folders, const char* verb);
  ~ProgressLine();
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;
  // One more entry done.
  void Entry() noexcept;
  // One more folder done.
  void FolderDone() noexcept;

 private:
  void Update() noexcept;
  void Draw() noexcept;
  // Takes the line off the terminal (Say's hook, before its text).
  static void Hide() noexcept;

  using Clock = std::chrono::steady_clock;
  const bool shown_;  // standard error is a terminal
  const Clock::time_point start_;
  Clock::time_point drawn_at_{};
  std::size_t folders_, folders_done_ = 0, done_ = 0;
  const char* verb_;
  std::size_t width_ = 0;  // of the line on the terminal now; 0 where none is
  static ProgressLine* current_;
};
