// SPDX-License-Identifier: MIT
// The system's words for its error numbers, and a failed call of the
// system's as a value: its own error number, which call it was, and what
// was being done, worded the same way everywhere.
#pragma once

#include <cstdint>
#include <string>

// The text of a platform error number (errno on POSIX, GetLastError's on
// Windows), as the search, the renames and EnterDirectory report it.
std::string DescribeError(std::int32_t error);

// Why EnterFolder failed with `error`, in words: DescribeError's, and on
// Windows, for a path too long, how to reach the folder all the same. Apart
// from DescribeError, since only EnterFolder is given such paths: the words
// of nametidy-preview for EnterDirectory's failures stay DescribeError's.
std::string WhyNotEntered(std::int32_t error);

struct SystemError {
  // The platform's own number: errno on POSIX, the Windows error code as
  // GetLastError gave it. 0: no error.
  std::int32_t code = 0;
  // The call that failed ("open", "CreateFileW"), for whoever debugs.
  const char* origin = "";
  // What was being done, as the message begins: "cannot make PATH".
  std::string context;

  explicit operator bool() const noexcept { return code != 0; }
  // "CONTEXT: the system's words for the code".
  std::string Describe() const;
};
