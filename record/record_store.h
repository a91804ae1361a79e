// SPDX-License-Identifier: MIT
// The rules of the store of nametidy-here's records that are the same on
// every platform: the names of the records and of the folders that keep
// them, and the bound within which a record is read. Where and how they are
// kept, and the lock, is state_files.h.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "entry_identity.h"

// Whether `name` is the name of a pass's record: six digits or more (up to
// twenty, what a 64-bit count has) and ".pass"; and the order of passes, by
// the number in their names (of paths to them): a record numbered past
// 999999 comes after the rest, and the next is numbered after it.
bool IsPassName(std::string_view name);
bool PassOrder(std::string_view a, std::string_view b);

// Whether `name` is a key of FolderKey's: hexadecimal numbers joined by '-'
// (two or three), or "path-" and sixteen of them.
bool IsKeyName(std::string_view name);

// The name of the subfolder that keeps the records of the folder with
// `identity` at `path`: by its identity where identities are stable, so
// that it is found after a move; else by its path.
std::string FolderKey(const EntryIdentity& identity, bool stable, std::string_view path);

// Whether `key` (FolderKey's, by identity) keeps the records of a folder
// with the serial of `identity` on a device of another number.
bool KeyOfSerialElsewhere(std::string_view key, const EntryIdentity& identity);

// The folder of the state folder that keeps the records of runs
// (run_record.h): not a key's (IsKeyName), so never taken for a folder's.
inline constexpr std::string_view kRunsFolder = "runs";

// The part of ReadRecordFile that is the same everywhere: reads the `size`
// bytes of the record at `path` with `read`, which fills the buffer it is
// given from where it left off and returns how much it filled (0 at the
// end; -1 on failure, with the platform's number for why in its second
// argument), its first entry first. A run's record (run_record.h) is read
// within kRunSizeBound.
using ReadCall = std::function<std::int64_t(std::span<char>, std::int32_t&)>;
std::string ReadWithinBound(const std::string& path, std::uint64_t size, const ReadCall& read,
                            std::string& bytes);
