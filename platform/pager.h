// SPDX-License-Identifier: MIT
// The pager that a preview taller than the terminal goes through: $PAGER
// where it is set (its words split at spaces, never run by a shell), else
// /usr/bin/pager (Debian Policy 11.4) where it is there, with LESS=FRX
// where LESS is unset, as git does; none on Windows.
#pragma once

#include <string_view>

// Whether this platform pages at all: not Windows.
extern const bool kPages;

// Shows `text` through the pager on standard output, and waits for the
// pager to end: false where there is none, or it could not be started,
// and nothing of `text` was shown.
bool PageText(std::string_view text);
