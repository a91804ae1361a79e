// SPDX-License-Identifier: MIT
// What each platform file gives the rename of platform.cc, which holds what
// is the same everywhere.
#pragma once

#include <cstdint>

#include "name_string.h"

// The error of a rename onto a name that an entry bears.
extern const std::int32_t kNameTaken;

// Shortens `new_name` to the name the platform would store, if it stores
// another than it is given.
void StoreAs(NameString& new_name) noexcept;

// 0, or the error with which the platform refuses the rename from
// `old_name` to `new_name` (as stored) before trying it.
std::int32_t RefuseRename(const NameString& old_name, const NameString& new_name) noexcept;

// Renames the entry `old_name` of the working directory to `new_name`,
// never replacing an entry: 0, or the error.
std::int32_t MoveEntry(const NameString& old_name, const NameString& new_name) noexcept;
