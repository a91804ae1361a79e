// SPDX-License-Identifier: MIT
#include <cstdio>

#include "record_store.h"

// Names the subfolder for a folder's records: with stable identities, device and serial in hex, so
// device 0x801 and serial 0x2a give "801-2a" (and "801-2a-1" with a high serial of 1), else a
// 64-bit hash of the path's bytes as "path-" and sixteen digits.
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
