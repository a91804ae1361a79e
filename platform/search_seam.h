// SPDX-License-Identifier: MIT
// A seam in the Windows search for the tests: whether a search that has
// come to the end of the directory lists it again from its first entry, as
// a file system may list entries renamed while its search is open (Wine,
// which reads a folder whole before the first FindNextFile, never does).
// The programs get search_seam_win32.cc's answer, never; a test program that
// defines SearchListsAgain itself is linked with its own instead.
#pragma once

bool SearchListsAgain() noexcept;
