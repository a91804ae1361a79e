// SPDX-License-Identifier: MIT
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "console.h"

namespace {
int write_error = 0;  // errno of the last failed write
}  // namespace

bool WriteText(std::FILE* stream, std::string_view text) {
  if (std::fwrite(text.data(), 1, text.size(), stream) == text.size()) return true;
  write_error = errno;
  return false;
}

std::string DescribeWriteFailure() { return std::strerror(write_error); }

ListingOutput::ListingOutput() : can_colour_(isatty(STDOUT_FILENO) != 0) {}
ListingOutput::~ListingOutput() = default;

bool InputIsTerminal() { return isatty(STDIN_FILENO) != 0; }

bool OwnsConsoleAlone() { return false; }
