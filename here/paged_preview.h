// SPDX-License-Identifier: MIT
// A preview taller than the terminal it is shown on goes through the pager
// (pager.h), so that it can be read before the question, which is said
// after it, never paged.
#pragma once

#include <string>

// Whether a preview may go through the pager: standard output is a
// terminal that tells its height, on a platform that pages.
bool MayPage();

// Says `text`, a preview, through the pager where it and the question
// after it are taller than the terminal; else as it is.
void SayPreview(const std::string& text);
