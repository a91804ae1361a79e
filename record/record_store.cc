// SPDX-License-Identifier: MIT
#include "record_store.h"

#include <cstdio>
#include <cstdlib>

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
  return name.size() == 11 && name.ends_with(".pass") && name.find_first_not_of("0123456789") == 6;
}

std::string FolderRecords::NextPass() const {
  const std::vector<std::string> passes = Passes();
  unsigned long last = 0;
  if (!passes.empty()) last = std::strtoul(passes.back().c_str() + folder_.size() + 1, nullptr, 10);
  char name[32];
  std::snprintf(name, sizeof name, "%c%06lu.pass", kPathSeparator, last + 1);
  return folder_ + name;
}
