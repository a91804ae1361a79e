// SPDX-License-Identifier: MIT
#include <cstring>

#include "system_error.h"

std::string DescribeError(std::int32_t error) { return std::strerror(error); }

std::string WhyNotEntered(std::int32_t error) { return DescribeError(error); }
