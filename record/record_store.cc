// SPDX-License-Identifier: MIT
#include "record_store.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "record.h"
#include "run_record.h"
#include "system_error.h"

std::string FolderKey(const EntryIdentity& identity, bool stable, std::string_view path) {
  char key[80];
  if (stable) {
    const int length = std::snprintf(key, sizeof key, "%llx-%llx",
                                     static_cast<unsigned long long>(identity.device),
                                     static_cast<unsigned long long>(identity.serial));
    if (identity.serial_high != 0)  // the high half of a 128-bit file ID (ReFS)
      std::snprintf(key + length, sizeof key - static_cast<std::size_t>(length), "-%llx",
                    static_cast<unsigned long long>(identity.serial_high));
  } else {
    std::uint64_t hash = 0xcbf29ce484222325u;  // FNV-1a
    for (const char c : path) hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3u;
    std::snprintf(key, sizeof key, "path-%016llx", static_cast<unsigned long long>(hash));
  }
  return key;
}

bool KeyOfSerialElsewhere(std::string_view key, const EntryIdentity& identity) {
  const std::string mine = FolderKey(identity, true, {});
  const std::size_t dash = key.find('-'), my_dash = mine.find('-');
  return dash != std::string_view::npos && dash > 0 &&
         key.substr(0, dash).find_first_not_of("0123456789abcdef") == std::string_view::npos &&
         key.substr(dash) == std::string_view(mine).substr(my_dash) &&
         key.substr(0, dash) != std::string_view(mine).substr(0, my_dash);
}

bool IsPassName(std::string_view name) {
  return name.size() >= 11 && name.size() <= 25 && name.ends_with(".pass") &&
         name.find_first_not_of("0123456789") == name.size() - 5;
}

bool IsKeyName(std::string_view name) {
  constexpr std::string_view kHex = "0123456789abcdef";
  if (name.starts_with("path-"))
    return name.size() == 21 && name.find_first_not_of(kHex, 5) == std::string_view::npos;
  std::size_t parts = 0;
  for (std::size_t at = 0; at <= name.size();) {
    const std::size_t end = std::min(name.find('-', at), name.size());
    if (end == at || end - at > 16 ||
        name.substr(at, end - at).find_first_not_of(kHex) != std::string_view::npos)
      return false;
    ++parts;
    at = end + 1;
  }
  return parts == 2 || parts == 3;
}

bool PassOrder(std::string_view a, std::string_view b) {
  const std::string_view name_a = a.substr(a.find_last_of("/\\") + 1),
                         name_b = b.substr(b.find_last_of("/\\") + 1);
  if (name_a.size() != name_b.size()) return name_a.size() < name_b.size();
  return name_a < name_b;
}

std::string ReadWithinBound(const std::string& path, std::uint64_t size, const ReadCall& read,
                            std::string& bytes) {
  bytes.clear();
  std::int32_t error = 0;
  // Reads up to `want` bytes in all, or fewer where the file ends first.
  const auto read_up_to = [&](std::uint64_t want) {
    while (bytes.size() < want) {
      const std::size_t had = bytes.size();
      bytes.resize(static_cast<std::size_t>(want));
      const std::int64_t got = read(std::span<char>(bytes).subspan(had), error);
      bytes.resize(had + static_cast<std::size_t>(got > 0 ? got : 0));
      if (got < 0) return false;
      if (got == 0) break;
    }
    return true;
  };
  const auto failed = [&] { return SystemError{error, "read", "cannot read " + path}.Describe(); };
  // The preamble and the first entry tell how much the rest can be.
  if (!read_up_to(
          std::min<std::uint64_t>(size, kRecordPreambleSize + EntryBuffer::kEntryBufferSize)))
    return failed();
  // A run's record is read within its own bound only under a run's name:
  // a pass's record that begins as a run's is held to a pass's bound.
  const std::string_view name = std::string_view(path).substr(path.find_last_of("/\\") + 1);
  if (IsRunRecordName(name) && std::string_view(bytes).starts_with(kRunMagic)) {
    if (size > kRunSizeBound)
      return path + " is larger than a run's record is read (" + std::to_string(size) +
             " bytes, at most " + std::to_string(kRunSizeBound) + "); it is left as it is";
    return read_up_to(size) ? std::string() : failed();
  }
  const RecordReading head = ReadRecord(bytes);
  if (head.problem != RecordProblem::kNone) return {};  // what is there tells why
  const std::uint64_t listed = head.pass.cut_before_start ? 0 : head.pass.listed;
  const std::uint64_t bound =
      RecordSizeBound(listed, head.pass.cut_before_start ? 2 : head.pass.unit);
  if (size > bound)
    return path + " is larger than a pass of " + std::to_string(listed) +
           " entries and its undos can write (" + std::to_string(size) + " bytes, at most " +
           std::to_string(bound) + "); it is left as it is";
  if (!read_up_to(size)) return failed();
  return {};
}
