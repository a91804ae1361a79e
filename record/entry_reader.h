// SPDX-License-Identifier: MIT
// How the files of the state folder are read, entry by entry: the frame of
// an entry, and the reader of its body, which never reads beyond its end.
// Shared by the records of passes (record.h) and of runs (run_record.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "entry_identity.h"
#include "record.h"

inline constexpr std::uint8_t kFlagKnown = 0x10, kFlagBirth = 0x20, kFlagHighSerial = 0x40;

// Reads what EntryBuffer writes, never beyond its end.
class Reader {
 public:
  explicit Reader(std::string_view bytes) : bytes_(bytes) {}
  bool ok() const { return ok_; }
  bool done() const { return at_ == bytes_.size(); }
  template <class Integer>
  Integer Take() {
    Integer value = 0;
    if (bytes_.size() - at_ < sizeof value) {
      ok_ = false;
      return 0;
    }
    for (std::size_t i = 0; i < sizeof value; ++i)
      value |= static_cast<Integer>(
          static_cast<Integer>(static_cast<unsigned char>(bytes_[at_ + i])) << (8 * i));
    at_ += sizeof value;
    return value;
  }
  std::string TakeName() {
    const std::size_t size = Take<std::uint16_t>();
    if (!ok_ || bytes_.size() - at_ < size) {
      ok_ = false;
      return {};
    }
    std::string name(bytes_.substr(at_, size));
    at_ += size;
    return name;
  }
  EntryIdentity TakeIdentity(bool with_device) {
    EntryIdentity identity;
    const auto flags = Take<std::uint8_t>();
    identity.kind = static_cast<EntryKind>(flags & 0x0F);
    if (identity.kind > EntryKind::kOther) ok_ = false;
    identity.known = (flags & kFlagKnown) != 0;
    if (with_device) identity.device = Take<std::uint64_t>();
    identity.serial = Take<std::uint64_t>();
    if (flags & kFlagHighSerial) identity.serial_high = Take<std::uint64_t>();
    identity.has_birth = (flags & kFlagBirth) != 0;
    if (identity.has_birth) {
      identity.birth_seconds = Take<std::int64_t>();
      identity.birth_nanoseconds = Take<std::uint32_t>();
    }
    identity.size = Take<std::uint64_t>();
    identity.modified_seconds = Take<std::int64_t>();
    identity.modified_nanoseconds = Take<std::uint32_t>();
    return identity;
  }

 private:
  std::string_view bytes_;
  std::size_t at_ = 0;
  bool ok_ = true;
};

// What stands at the start of `rest`, a file from an entry on: a whole
// entry (its body `body` bytes long), the cut end of the file, or a fault.
enum class Frame { kWhole, kCut, kCorrupt };
Frame ReadFrame(std::string_view rest, std::size_t& body);

// The preamble of a file of the state folder: `magic`, u16 version, u16
// bytes per unit of a name.
std::string PreambleOf(std::string_view magic, std::uint16_t version, std::uint16_t unit);

// Reads the preamble of `bytes`, of `magic` and a version up to `newest`,
// into `version` and `unit`: kNone, or why the file is not read (a corrupt
// preamble is at offset magic.size()).
RecordProblem ReadPreambleOf(std::string_view bytes, std::string_view magic, std::uint16_t newest,
                             std::uint16_t& version, std::uint16_t& unit);
