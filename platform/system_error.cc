// SPDX-License-Identifier: MIT
#include "system_error.h"

std::string SystemError::Describe() const { return context + ": " + DescribeError(code); }
