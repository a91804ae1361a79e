// SPDX-License-Identifier: MIT
// The record of a pass of nametidy-here, as it is kept on disk: every
// rename asked for, written down before it is made (its intent) and after
// it (its outcome, with the entry's identity), then what an undo restored.
//
// A record is a file of version kRecordVersion (versions 1 and 2 are read
// as well: version 1 has no file system in its 'H' entry, and neither
// has a run):
//
//   "NTRECORD"  u16 version  u16 bytes per unit of a name (1: bytes, as on
//                            POSIX; 2: UTF-16LE, as on Windows)
//   then entries, each  u16 length of the body  u8 kind  body  u32 CRC-32
//                       of the kind and the body
//
// Integers are little-endian; a name is a u16 byte count and its bytes. The
// kinds and their bodies:
//
//   'H' the pass begins: i64 time (Unix seconds), u64 entries the preview
//       listed, u8 1 where identities are stable, the folder's identity,
//       u64 its file system's own number (POSIX f_fsid; Windows the volume
//       serial), u8 1 where a u32 generation of the folder follows (ext2,
//       ext3, ext4: FS_IOC_GETVERSION, which an inode number given again
//       does not keep), its path (a name)
//   'I' a rename is about to be asked for: the old name, the new name
//   'D' the rename before was made: the entry's identity
//   'F' the rename before failed: i32 the platform's error number
//   'E' the pass is over: i64 time, u64 renames made; then (version 2) the
//       counts its closing line gave: u64 of those renames, the second
//       visits of entries listed again, u64 the entries the preview listed
//       to rename or keep that are still there and were not renamed
//   'S' (version 3) the pass was stopped at the user's asking, after the
//       rename before and its outcome: i64 time; its 'E' may follow
//   'B' an undo begins: i64 time
//   'R' an undo is about to rename a rename back: u32 its index in the pass
//       (from 0), written before the rename back is asked for
//   'U' the rename back was made: u32 the index again (version 1 wrote 'U'
//       alone, after the rename back)
// A rename back that fails takes its 'R' away again, and an undo that
// restored nothing its 'B': a record grows only by what was undone. An 'R'
// with no 'U' after it is the last entry of an undo that was cut short
// there: whether its rename back was made is told by the entry.
//
// An identity is u8 kind (low 4 bits) and flags (0x10 known, 0x20 a birth
// time follows, 0x40 a high serial follows), u64 device, u64 serial,
// [u64 high serial], [i64 seconds, u32 nanoseconds of birth], u64 size,
// i64 seconds and u32 nanoseconds of the modification. In 'D' the device is
// left out: an entry renamed within a folder is on the folder's device.
//
// A record is input: whoever can write the state folder can write one. Each
// name in it must be a name of one entry (FindRecordedNameFault), and each
// new name the one the pass stores for its old name; a record with any name
// that is not is corrupt, and read no further.
//
// A record cut short (the process was killed, the machine stopped) ends in
// a part of an entry, or in zeros: it is read up to its last whole entry.
// One cut before its 'H' entry was whole (empty, say, or a part of the
// preamble) is a pass that renamed nothing: the pass begins only once that
// entry is on the disk.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "entry_identity.h"

inline constexpr std::uint16_t kRecordVersion = 3;
inline constexpr std::string_view kRecordMagic = "NTRECORD";
inline constexpr std::size_t kRecordPreambleSize = 12;

// The preamble of a record whose names have `unit` bytes per unit.
std::string RecordPreamble(std::uint16_t unit);

// The entries of a record, appended to a buffer that never grows: each
// ends where it is written. What an entry of the pass's loop needs fits
// kEntryBufferSize (an outcome and the next intent, with two whole names).
class EntryBuffer {
 public:
  static constexpr std::size_t kEntryBufferSize = 2048;
  void Begin(std::int64_t time, std::uint64_t listed, bool stable, const EntryIdentity& folder,
             const FolderMarks& marks, std::string_view path, std::uint64_t run = 0);
  void Intent(std::string_view old_name, std::string_view new_name) noexcept;
  void Done(const EntryIdentity& identity) noexcept;
  void Failed(std::int32_t error) noexcept;
  void End(std::int64_t time, std::uint64_t renames, std::uint64_t again,
           std::uint64_t kept) noexcept;
  void Stopped(std::int64_t time) noexcept;
  void UndoBegins(std::int64_t time) noexcept;
  void Restoring(std::uint32_t index) noexcept;
  void Restored(std::uint32_t index) noexcept;

  std::string_view bytes() const noexcept { return {data_.data(), used_}; }
  // Whether something was too long for the buffer and was cut: a path.
  bool cut() const noexcept { return overflow_; }
  void Clear() noexcept { used_ = 0; }

 protected:
  // The entry of `kind` that the Put calls between these two make.
  void Open(char kind) noexcept;
  void Close() noexcept;
  void Put(const void* bytes, std::size_t size) noexcept;
  template <class Integer>
  void PutInteger(Integer value) noexcept {
    std::array<char, sizeof(Integer)> bytes;
    for (std::size_t i = 0; i < sizeof(Integer); ++i)
      bytes[i] = static_cast<char>(static_cast<std::uint64_t>(value) >> (8 * i));
    Put(bytes.data(), bytes.size());
  }
  void PutName(std::string_view name) noexcept;
  void PutIdentity(const EntryIdentity& identity, bool with_device) noexcept;

 private:
  std::array<char, kEntryBufferSize> data_;
  std::size_t used_ = 0;
  std::size_t opened_ = 0;  // where the entry being written begins
  bool overflow_ = false;   // a path too long for the buffer: cut
};

// One rename of a pass, as its record tells it.
struct RecordedRename {
  enum class Outcome { kPending, kDone, kFailed };
  std::string old_name, new_name;
  Outcome outcome = Outcome::kPending;  // pending: the record ends before its outcome
  EntryIdentity identity;               // kDone: the entry's
  std::int32_t error = 0;               // kFailed
  bool restored = false;                // an undo renamed it back
  bool restoring = false;               // the record ends in its 'R': the undo
                                        // was cut short, perhaps after it
};

// A pass as its record tells it.
struct PassRecord {
  std::uint16_t unit = 1;
  std::int64_t started = 0, ended = 0;
  std::uint64_t listed = 0;
  bool stable = true;
  EntryIdentity folder;
  bool has_marks = false;  // version 1 records none
  FolderMarks marks;
  std::string path;
  std::uint64_t run = 0;  // the run it is one of; 0 for none, and before version 3
  std::vector<RecordedRename> renames;
  bool cut_before_start = false;  // cut before its 'H' entry was whole, and
                                  // so before its first rename
  bool finished = false;          // its 'E' entry is there
  bool stopped = false;           // its 'S' entry is there
  bool has_counts = false;        // and holds the closing line's counts:
  std::uint64_t made = 0, again = 0, kept = 0;
  bool cut = false;                  // its tail was cut: the last entry is partly there
  std::size_t whole = 0;             // bytes up to the end of its last whole entry
  std::size_t before_restoring = 0;  // where the 'R' of a rename `restoring` begins
  std::size_t undos = 0;             // undos begun
};

// Why a record cannot be read.
enum class RecordProblem { kNone, kNotARecord, kNewer, kCorrupt };

struct RecordReading {
  RecordProblem problem = RecordProblem::kNone;
  std::uint16_t version = 0;  // kNewer: the record's
  std::size_t at = 0;         // kCorrupt: the offset of the faulty entry
  PassRecord pass;
};

// Reads the record `bytes`, up to its last whole entry.
RecordReading ReadRecord(std::string_view bytes);

// Whether `name`, as a record with `unit` bytes per unit keeps it, can be
// the name of one entry of a folder: 1 to 255 units; with bytes (POSIX) no
// '/' or NUL; with UTF-16 (Windows) none of Windows' faults (windows_names.h:
// no path or control character, no trailing space or dot, no device); and
// never "." or "..".
bool IsEntryName(std::string_view name, std::uint16_t unit);

// Whether `new_name` is what a pass stores for `old_name`: its cleaning,
// and in UTF-16 (Windows) without the trailing spaces and dots that Windows
// drops. The cleaning works on bytes of any code page and changes ASCII
// only, so in UTF-16 it is the cleaning of the name's ASCII units, with
// every other unit kept in its place.
bool IsStoredCleaning(std::string_view old_name, std::string_view new_name, std::uint16_t unit);

// The largest record that a pass can write whose preview listed `listed`
// entries, with `unit` bytes per unit of a name, and every undo of it
// after: what is larger is not a record of nametidy-here, and is not read.
//   The pass: the preamble, its 'H' entry (at most kEntryBufferSize) and
//   its 'E' entry, and for each rename an 'I' entry of two names of 255
//   units and its outcome; at most kRenamesPerListed renames an entry
//   listed (its first visit and the visits of a folder that lists it again
//   under its new name), and kRenamesUnlisted more for entries made while it
//   ran.
//   The undos: an 'R' and a 'U' entry for each rename, restored once at
//   most (a rename back that fails leaves neither), and a 'B' entry for each
//   undo that restored one rename at least: one for each rename.
inline constexpr std::uint64_t kRenamesPerListed = 4, kRenamesUnlisted = 65536;
std::uint64_t RecordSizeBound(std::uint64_t listed, std::uint16_t unit) noexcept;

// The renames of a pass that were made and not yet restored, as indexes,
// latest first: the order in which to restore them, since each rename back
// then frees or takes the names it did in the pass, a second visit's
// before the first's.
std::vector<std::size_t> UndoOrder(const PassRecord& pass);

// CRC-32 (IEEE 802.3) of `bytes`.
std::uint32_t Crc32(std::string_view bytes) noexcept;
