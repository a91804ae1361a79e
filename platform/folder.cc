// SPDX-License-Identifier: MIT
#include "folder.h"

constinit thread_local std::int32_t SearchStatus = 0;
