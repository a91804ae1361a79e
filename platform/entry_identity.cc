// SPDX-License-Identifier: MIT
#include "entry_identity.h"

bool SameEntry(const EntryIdentity& a, const EntryIdentity& b, bool stable) noexcept {
  if (!a.known || !b.known || a.kind != b.kind) return false;
  const bool same_content = a.size == b.size && a.modified_seconds == b.modified_seconds &&
                            a.modified_nanoseconds == b.modified_nanoseconds;
  if (!stable) return same_content;
  return a.device == b.device && a.serial == b.serial && a.serial_high == b.serial_high &&
         a.has_birth == b.has_birth &&
         (a.has_birth
              ? a.birth_seconds == b.birth_seconds && a.birth_nanoseconds == b.birth_nanoseconds
              : same_content);
}
