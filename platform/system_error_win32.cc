// SPDX-License-Identifier: MIT
#include <windows.h>

#include "system_error.h"
#include "windows_text.h"

std::string DescribeError(std::int32_t error) {
  return SystemErrorText(static_cast<std::uint32_t>(error));
}

std::string WhyNotEntered(std::int32_t error) {
  std::string why = DescribeError(error);
  // A program without longPathAware in its manifest (these programs, whose
  // pass works with the byte-string calls) cannot work in a folder whose
  // path has MAX_PATH characters or more, whatever the system's setting.
  if (error == ERROR_FILENAME_EXCED_RANGE)
    why +=
        " (its path is longer than the 258 characters that Windows lets nametidy work in;"
        " reach the folder by a shorter path, such as a drive letter made with subst)";
  return why;
}
