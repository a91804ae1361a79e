// SPDX-License-Identifier: MIT
#include "progress.h"

#include <cstdio>

#include "cli.h"
#include "console.h"
#include "terminal.h"

ProgressLine* ProgressLine::current_ = nullptr;

std::string ProgressText(std::size_t done, const char* verb, std::size_t folders_done,
                         std::size_t folders) {
  std::string text = std::to_string(done) + " " + verb;
  if (folders > 1)
    text =
        std::to_string(folders_done) + " of " + std::to_string(folders) + " folders done, " + text;
  return text;
}

ProgressLine::ProgressLine(std::size_t folders, const char* verb)
    : shown_(ErrorIsTerminal()), start_(Clock::now()), folders_(folders), verb_(verb) {
  if (!shown_) return;
  current_ = this;
  SetBeforeSay(Hide);
}

ProgressLine::~ProgressLine() {
  if (!shown_) return;
  Hide();
  SetBeforeSay(nullptr);
  current_ = nullptr;
}

void ProgressLine::Entry() noexcept {
  ++done_;
  Update();
}

void ProgressLine::FolderDone() noexcept {
  ++folders_done_;
  Update();
}

void ProgressLine::Update() noexcept {
  if (!shown_) return;
  const Clock::time_point now = Clock::now();
  if (now - start_ < ProgressDelay()) return;
  if (width_ > 0 && now - drawn_at_ < std::chrono::milliseconds(100)) return;
  drawn_at_ = now;
  Draw();
}

void ProgressLine::Draw() noexcept {
  try {
    const std::string text = ProgressText(done_, verb_, folders_done_, folders_);
    // Spaces over what is left of a longer line before: a console on
    // Windows takes no escape sequence to clear one.
    const std::string line = std::string("\r")
                                 .append(text)
                                 .append(width_ > text.size() ? width_ - text.size() : 0, ' ')
                                 .append("\r")
                                 .append(text);
    std::fflush(stdout);
    WriteText(stderr, line);
    std::fflush(stderr);
    width_ = text.size();
  } catch (...) {  // out of memory: no line drawn, the work goes on
  }
}

void ProgressLine::Hide() noexcept {
  ProgressLine* line = current_;
  if (line == nullptr || line->width_ == 0) return;
  try {
    // Appended, not "\r" + ...: GCC 12 warns falsely of an overlap there.
    WriteText(stderr, std::string("\r").append(line->width_, ' ').append("\r"));
    std::fflush(stderr);
  } catch (...) {
  }
  line->width_ = 0;
}
