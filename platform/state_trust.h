// SPDX-License-Identifier: MIT
// Whether an entry of the state folder on Windows is the user's own: the
// state folder, a folder's subfolder, its lock and its records. Each must be
// of its kind and no reparse point, owned by the user the process runs as,
// and writable by no account but that user, SYSTEM and Administrators.
// Each answer is "" where the entry may be trusted, else a short phrase that
// follows the entry's path in a message: "is not a folder", "may be written
// by S-1-1-0 (Everyone)".
#pragma once

#include <windows.h>

#include <string>

// What is wrong with `descriptor` (its owner and access list) for an entry
// of the user with the SID `user`, or "". Deny entries are not weighed: they
// can only take rights away, and whom they spare is not known here.
std::string JudgeSecurity(PSECURITY_DESCRIPTOR descriptor, PSID user);

// What is wrong with an entry of the attributes `attributes` (as
// GetFileInformationByHandle gives them) and the type `file_type` (as
// GetFileType gives it), for a folder or a regular file as `folder` says,
// or "": a reparse point is neither.
std::string JudgeKind(DWORD attributes, DWORD file_type, bool folder);

// What is wrong with the entry open at `handle`, a folder or a regular file
// as `folder` says, for the user the process runs as, or "". The handle must
// hold READ_CONTROL and FILE_READ_ATTRIBUTES (GENERIC_READ holds both), and
// be of the entry itself, not of what a reparse point there names.
std::string WhyNotTrustedHandle(HANDLE handle, bool folder);

// WhyNotTrustedHandle for the entry at `path`, opened for the look alone,
// never through a reparse point.
std::string WhyNotTrusted(const std::wstring& path, bool folder);
