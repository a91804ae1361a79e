// SPDX-License-Identifier: MIT
// The console and the process: the programs' text on standard output and
// standard error, what they ask of the console they run in, the folder of
// the program's own file, and the end of the process.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#ifdef _WIN32
#include <filesystem>
#endif

// Writes `text` (UTF-8 or any bytes) to `stream`, standard output or
// standard error: to a Windows console as UTF-16 (see console_text.h), else
// as the bytes. False if it could not be written.
bool WriteText(std::FILE* stream, std::string_view text);

// Why the last WriteText that returned false failed, in the system's words:
// the C library's error for a file or a pipe, and on a Windows console
// WriteConsoleW's (GetLastError), which errno knows nothing of.
std::string DescribeWriteFailure();

// Standard output for the run, in binary mode (the same bytes on every
// platform): whether it is a terminal that shows colour, and on a Windows
// console, escape sequences for as long as this lives.
class ListingOutput {
 public:
  ListingOutput();
  ~ListingOutput();
  ListingOutput(const ListingOutput&) = delete;
  ListingOutput& operator=(const ListingOutput&) = delete;
  bool can_colour() const { return can_colour_; }
  bool is_console() const { return restore_mode_; }  // Windows: a console

 private:
  bool can_colour_ = false;
  bool restore_mode_ = false;  // Windows: whether to give the console its mode back
#ifdef _WIN32
  unsigned long saved_mode_ = 0;  // the console's mode, as it was
#endif
};

// Whether standard input is a terminal, which echoes the answer typed.
bool InputIsTerminal();

// Whether this process is the only one attached to its console (Windows:
// GetConsoleProcessList), as when Explorer started it; false elsewhere.
bool OwnsConsoleAlone();

#ifdef _WIN32
// The folder of the running program's file, or why it is not known.
struct OwnFolderResult {
  std::filesystem::path folder;
  std::uint32_t error = 0;  // 0; else GetLastError's number, and no folder
  explicit operator bool() const noexcept { return error == 0; }
};
OwnFolderResult OwnFolder();
#endif

// Ends the process with `status`, after the runtime's own exit work.
[[noreturn]] void EndProcess(int status) noexcept;
