// SPDX-License-Identifier: MIT
#include "pager.h"

const bool kPages = false;

bool PageText(std::string_view) { return false; }
