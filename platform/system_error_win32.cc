// SPDX-License-Identifier: MIT
#include "system_error.h"
#include "windows_text.h"

std::string DescribeError(std::int32_t error) {
  return SystemErrorText(static_cast<std::uint32_t>(error));
}
