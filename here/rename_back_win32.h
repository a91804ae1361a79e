// SPDX-License-Identifier: MIT
// The undo's rename on Windows: through a handle of the entry, opened by
// its wide name with DELETE access and checked by its file ID, so that it
// renames back the entry recorded and no other, and never replaces one.
#pragma once

#include <cstdint>
#include <string>

#include "entry_identity.h"

// What RenameBackByHandle says when another entry bears the name:
// ERROR_NOT_SAME_OBJECT, which the MinGW headers lack.
inline constexpr std::int32_t kNotTheEntry = 1656;

// Renames the entry `from` of the working directory to `to` (bare names,
// UTF-16) if it is the entry `expected` (by SameEntry with `stable`):
// 0, ERROR_FILE_NOT_FOUND where no entry bears `from`, kNotTheEntry
// where another does, ERROR_ALREADY_EXISTS where `to` is taken, or the
// error of the rename. Never through MoveFileA, whose best-fit names can be
// another entry's.
std::int32_t RenameBackByHandle(const std::wstring& from, const std::wstring& to,
                                const EntryIdentity& expected, bool stable);
