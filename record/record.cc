// SPDX-License-Identifier: MIT
#include "record.h"

#include <algorithm>
#include <cstring>

#include "cleaning.h"
#include "entry_reader.h"
#include "windows_names.h"

namespace {

// Entry i is what eight steps of the bitwise CRC, low bit first, make of the byte i, so that Crc32
// can take a byte at a time. For i = 128, seven shifts leave 1 and the eighth step gives
// 0xEDB88320.
constexpr std::array<std::uint32_t, 256> MakeCrcTable() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t i = 0; i < 256; ++i) {
    std::uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[i] = c;
  }
  return table;
}
constexpr std::array<std::uint32_t, 256> kCrcTable = MakeCrcTable();

}  // namespace

// Starts from all ones and inverts the result, as the standard CRC-32 does: "123456789" gives
// 0xCBF43926, and no bytes at all give 0.
std::uint32_t Crc32(std::string_view bytes) noexcept {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (const char c : bytes)
    crc = kCrcTable[(crc ^ static_cast<unsigned char>(c)) & 0xFF] ^ (crc >> 8);
  return crc ^ 0xFFFFFFFFu;
}

std::string PreambleOf(std::string_view magic, std::uint16_t version, std::uint16_t unit) {
  std::string preamble(magic);
  for (const std::uint16_t value : {version, unit}) {
    preamble.push_back(static_cast<char>(value & 0xFF));
    preamble.push_back(static_cast<char>(value >> 8));
  }
  return preamble;
}

RecordProblem ReadPreambleOf(std::string_view bytes, std::string_view magic, std::uint16_t newest,
                             std::uint16_t& version, std::uint16_t& unit) {
  if (bytes.size() < kRecordPreambleSize || !bytes.starts_with(magic))
    return RecordProblem::kNotARecord;
  Reader preamble(bytes.substr(magic.size(), 4));
  version = preamble.Take<std::uint16_t>();
  unit = preamble.Take<std::uint16_t>();
  if (version > newest) return RecordProblem::kNewer;
  if (version == 0 || (unit != 1 && unit != 2)) return RecordProblem::kCorrupt;
  return RecordProblem::kNone;
}

std::string RecordPreamble(std::uint16_t unit) {
  return PreambleOf(kRecordMagic, kRecordVersion, unit);
}

// Adds all of the bytes or none of them; what does not fit is only noted in overflow_.
void EntryBuffer::Put(const void* bytes, std::size_t size) noexcept {
  if (data_.size() - used_ < size) {
    overflow_ = true;
    return;
  }
  std::memcpy(data_.data() + used_, bytes, size);
  used_ += size;
}

void EntryBuffer::PutName(std::string_view name) noexcept {
  // A path longer than what is left is cut, and still ends its entry: the
  // names of entries (at most 255 units) always fit.
  const std::size_t room = data_.size() - used_ > 64 ? data_.size() - used_ - 64 : 0;
  if (name.size() > room) {
    overflow_ = true;
    name = name.substr(0, room);
  }
  // The 64 bytes held back above leave space for this two-byte count and for the CRC that Close
  // adds, so a cut name still ends in a readable entry. A name is thus below 2048 bytes, and the
  // cast loses nothing.
  PutInteger(static_cast<std::uint16_t>(name.size()));
  Put(name.data(), name.size());
}

void EntryBuffer::PutIdentity(const EntryIdentity& identity, bool with_device) noexcept {
  std::uint8_t flags = static_cast<std::uint8_t>(identity.kind);
  if (identity.known) flags |= kFlagKnown;
  if (identity.has_birth) flags |= kFlagBirth;
  if (identity.serial_high != 0) flags |= kFlagHighSerial;
  PutInteger(flags);
  if (with_device) PutInteger(identity.device);
  PutInteger(identity.serial);
  if (identity.serial_high != 0) PutInteger(identity.serial_high);
  if (identity.has_birth) {
    PutInteger(identity.birth_seconds);
    PutInteger(identity.birth_nanoseconds);
  }
  PutInteger(identity.size);
  PutInteger(identity.modified_seconds);
  PutInteger(identity.modified_nanoseconds);
}

// Each entry is written between Open and Close. There is one opened_, so entries cannot be nested.
void EntryBuffer::Open(char kind) noexcept {
  opened_ = used_;
  PutInteger(std::uint16_t{0});  // the length, set by Close
  Put(&kind, 1);
}

void EntryBuffer::Close() noexcept {
  // The 3 is the two length bytes and the kind. In an entry by Restored, seven bytes lie between
  // opened_ and used_, so the body is 4, and the CRC brings the entry to eleven bytes.
  const std::size_t body = used_ - opened_ - 3;
  data_[opened_] = static_cast<char>(body & 0xFF);
  data_[opened_ + 1] = static_cast<char>(body >> 8);
  // Covers the kind and the body but not the length, just as ReadRecord checks it. That is why the
  // reader has to judge an implausible length by other means.
  PutInteger(Crc32({data_.data() + opened_ + 2, body + 1}));
}

void EntryBuffer::Begin(std::int64_t time, std::uint64_t listed, bool stable,
                        const EntryIdentity& folder, const FolderMarks& marks,
                        std::string_view path, std::uint64_t run) {
  Open('H');
  PutInteger(time);
  PutInteger(listed);
  PutInteger(static_cast<std::uint8_t>(stable ? 1 : 0));
  PutIdentity(folder, true);
  PutInteger(marks.file_system);
  PutInteger(static_cast<std::uint8_t>(marks.has_generation ? 1 : 0));
  if (marks.has_generation) PutInteger(marks.generation);
  PutName(path);
  PutInteger(run);
  Close();
}

void EntryBuffer::Intent(std::string_view old_name, std::string_view new_name) noexcept {
  Open('I');
  PutName(old_name);
  PutName(new_name);
  Close();
}

void EntryBuffer::Done(const EntryIdentity& identity) noexcept {
  Open('D');
  PutIdentity(identity, false);
  Close();
}

void EntryBuffer::Failed(std::int32_t error) noexcept {
  Open('F');
  PutInteger(error);
  Close();
}

void EntryBuffer::End(std::int64_t time, std::uint64_t renames, std::uint64_t again,
                      std::uint64_t kept) noexcept {
  Open('E');
  PutInteger(time);
  PutInteger(renames);
  PutInteger(again);
  PutInteger(kept);
  Close();
}

void EntryBuffer::Stopped(std::int64_t time) noexcept {
  Open('S');
  PutInteger(time);
  Close();
}

void EntryBuffer::UndoBegins(std::int64_t time) noexcept {
  Open('B');
  PutInteger(time);
  Close();
}

void EntryBuffer::Restoring(std::uint32_t index) noexcept {
  Open('R');
  PutInteger(index);
  Close();
}

void EntryBuffer::Restored(std::uint32_t index) noexcept {
  Open('U');
  PutInteger(index);
  Close();
}

Frame ReadFrame(std::string_view rest, std::size_t& body) {
  // A tail of zeros is what a machine that stopped may leave of a write.
  if (rest.find_first_not_of('\0') == std::string_view::npos) return Frame::kCut;
  Reader frame(rest);
  body = frame.Take<std::uint16_t>();
  if (!frame.ok() || rest.size() < body + 7) {
    // The last entry, partly written: a cut leaves at most a part of one
    // write, and no entry is longer than one. More than that is a length
    // gone wrong, with whole entries after it, that an undo would cut off.
    if (body + 7 > EntryBuffer::kEntryBufferSize || rest.size() >= EntryBuffer::kEntryBufferSize)
      return Frame::kCorrupt;
    return Frame::kCut;
  }
  Reader crc(rest.substr(3 + body, 4));
  if (crc.Take<std::uint32_t>() != Crc32(rest.substr(2, body + 1))) {
    // Only the last entry can have been cut in the middle, and zeros may
    // stand for the rest of its block.
    if (rest.substr(body + 7).find_first_not_of('\0') == std::string_view::npos) return Frame::kCut;
    return Frame::kCorrupt;
  }
  return Frame::kWhole;
}

namespace {

// Reads the preamble of `bytes` into `reading`: false where the reading
// ends there (a record cut within its preamble, not a record, a newer
// version, or a corrupt one).
bool ReadPreamble(std::string_view bytes, RecordReading& reading) {
  // Cut within the preamble, or before it; zeros may stand for the rest of
  // its block.
  const std::string_view written = bytes.substr(0, bytes.find_last_not_of('\0') + 1);
  if (written.size() < kRecordPreambleSize &&
      (RecordPreamble(1).starts_with(written) || RecordPreamble(2).starts_with(written))) {
    reading.pass.cut = reading.pass.cut_before_start = true;
    return false;
  }
  reading.problem =
      ReadPreambleOf(bytes, kRecordMagic, kRecordVersion, reading.version, reading.pass.unit);
  if (reading.problem == RecordProblem::kCorrupt) reading.at = kRecordMagic.size();
  return reading.problem == RecordProblem::kNone;
}

// Where the reading of a record's entries stands.
struct EntryReading {
  PassRecord& pass;
  std::uint16_t version;
  bool begun = false;
  RecordedRename* restoring = nullptr;  // its 'R' read, and no 'U' yet
};

// Whether an entry of `kind` may stand where the reading is: the pass
// begins first; a rename back is followed by its outcome, or by nothing;
// and once the pass has ended, or an undo begun, no rename of the pass
// follows.
bool InPlace(const EntryReading& reading, char kind) {
  const PassRecord& pass = reading.pass;
  if (!reading.begun && kind != 'H') return false;
  if (reading.restoring != nullptr && kind != 'U') return false;
  if (kind == 'S' && (reading.version < 3 || pass.stopped || pass.finished || pass.undos > 0))
    return false;
  return !((pass.finished || pass.stopped || pass.undos > 0) &&
           (kind == 'I' || kind == 'D' || kind == 'F'));
}

// Each Take reads the body of one kind of entry into the pass: false where
// it is out of range or out of order.
bool TakeBegin(EntryReading& reading, Reader& in) {
  PassRecord& pass = reading.pass;
  if (reading.begun) return false;
  reading.begun = true;
  pass.started = in.Take<std::int64_t>();
  pass.listed = in.Take<std::uint64_t>();
  pass.stable = in.Take<std::uint8_t>() != 0;
  pass.folder = in.TakeIdentity(true);
  pass.has_marks = reading.version >= 2;
  if (pass.has_marks) {
    pass.marks.file_system = in.Take<std::uint64_t>();
    const std::uint8_t generation = in.Take<std::uint8_t>();
    if (generation > 1) return false;
    pass.marks.has_generation = generation == 1;
    if (pass.marks.has_generation) pass.marks.generation = in.Take<std::uint32_t>();
  }
  pass.path = in.TakeName();
  if (reading.version >= 3) pass.run = in.Take<std::uint64_t>();
  return true;
}

bool TakeIntent(EntryReading& reading, Reader& in) {
  PassRecord& pass = reading.pass;
  // Each intent's outcome goes with the next intent's write: only the last
  // can lack one.
  if (!pass.renames.empty() && pass.renames.back().outcome == RecordedRename::Outcome::kPending)
    return false;
  RecordedRename rename;
  rename.old_name = in.TakeName();
  rename.new_name = in.TakeName();
  if (!IsEntryName(rename.old_name, pass.unit) || !IsEntryName(rename.new_name, pass.unit) ||
      !IsStoredCleaning(rename.old_name, rename.new_name, pass.unit))
    return false;
  pass.renames.push_back(std::move(rename));
  return true;
}

bool TakeOutcome(EntryReading& reading, char kind, Reader& in) {
  PassRecord& pass = reading.pass;
  if (pass.renames.empty() || pass.renames.back().outcome != RecordedRename::Outcome::kPending)
    return false;
  RecordedRename& rename = pass.renames.back();
  if (kind == 'D') {
    rename.outcome = RecordedRename::Outcome::kDone;
    rename.identity = in.TakeIdentity(false);
    rename.identity.device = pass.folder.device;
  } else {
    rename.outcome = RecordedRename::Outcome::kFailed;
    rename.error = in.Take<std::int32_t>();
  }
  return true;
}

bool TakeEnd(EntryReading& reading, Reader& in) {
  PassRecord& pass = reading.pass;
  if (pass.finished) return false;
  pass.finished = true;
  pass.ended = in.Take<std::int64_t>();
  pass.made = in.Take<std::uint64_t>();
  pass.has_counts = reading.version >= 2;
  if (pass.has_counts) {
    pass.again = in.Take<std::uint64_t>();
    pass.kept = in.Take<std::uint64_t>();
  }
  return true;
}

// 'R', the entry at `at`.
bool TakeRestoring(EntryReading& reading, Reader& in, std::size_t at) {
  PassRecord& pass = reading.pass;
  const std::uint32_t index = in.Take<std::uint32_t>();
  if (index >= pass.renames.size() || pass.renames[index].restored ||
      pass.renames[index].outcome == RecordedRename::Outcome::kFailed)
    return false;
  reading.restoring = &pass.renames[index];
  reading.restoring->restoring = true;
  pass.before_restoring = at;
  return true;
}

bool TakeRestored(EntryReading& reading, Reader& in) {
  PassRecord& pass = reading.pass;
  const std::uint32_t index = in.Take<std::uint32_t>();
  // Version 1 wrote a restore after it alone; version 2 after its 'R'.
  if (index >= pass.renames.size() ||
      (reading.restoring != nullptr && reading.restoring != &pass.renames[index]) ||
      (reading.restoring == nullptr && reading.version >= 2))
    return false;
  pass.renames[index].restored = true;
  pass.renames[index].restoring = false;
  reading.restoring = nullptr;
  return true;
}

// Reads the body `in` of an entry of `kind`, at `at`, into the pass: false
// where it is not an entry of the record's, or out of place or range.
bool TakeEntry(EntryReading& reading, char kind, Reader& in, std::size_t at) {
  if (!InPlace(reading, kind)) return false;
  switch (kind) {
    case 'H': return TakeBegin(reading, in);
    case 'I': return TakeIntent(reading, in);
    case 'D':
    case 'F': return TakeOutcome(reading, kind, in);
    case 'E': return TakeEnd(reading, in);
    case 'S':
      // Only once the outcome of the rename before is written.
      if (!reading.pass.renames.empty() &&
          reading.pass.renames.back().outcome == RecordedRename::Outcome::kPending)
        return false;
      reading.pass.stopped = true;
      in.Take<std::int64_t>();
      return true;
    case 'B':
      ++reading.pass.undos;
      in.Take<std::int64_t>();
      return true;
    case 'R': return TakeRestoring(reading, in, at);
    case 'U': return TakeRestored(reading, in);
    default: return false;
  }
}

}  // namespace

RecordReading ReadRecord(std::string_view bytes) {
  RecordReading reading;
  if (!ReadPreamble(bytes, reading)) return reading;
  EntryReading entries{reading.pass, reading.version};
  for (std::size_t at = kRecordPreambleSize; at < bytes.size();) {
    const std::string_view rest = bytes.substr(at);
    std::size_t body = 0;
    const Frame frame = ReadFrame(rest, body);
    if (frame == Frame::kCut) {
      reading.pass.cut = true;
      break;
    }
    bool whole = frame == Frame::kWhole;
    if (whole) {
      Reader in(rest.substr(3, body));
      whole = TakeEntry(entries, rest[2], in, at) && in.ok() && in.done();
    }
    if (!whole) {
      reading.problem = RecordProblem::kCorrupt;
      reading.at = at;
      return reading;
    }
    at += body + 7;
    reading.pass.whole = at;
  }
  // At most the preamble and a part of the first entry.
  if (!entries.begun) reading.pass.cut = reading.pass.cut_before_start = true;
  return reading;
}

namespace {

// The units of `name`, UTF-16LE (an even number of bytes, checked before).
std::u16string Units(std::string_view name) {
  std::u16string units(name.size() / 2, u'\0');
  for (std::size_t i = 0; i < units.size(); ++i)
    units[i] = static_cast<char16_t>(static_cast<unsigned char>(name[2 * i]) |
                                     static_cast<unsigned char>(name[2 * i + 1]) << 8);
  return units;
}

// A byte for each unit: ASCII as it is, every other unit as 0x80, which no
// step of the cleaning matches; and the units that are not ASCII, in order.
void SplitAscii(std::u16string_view units, NameString& shape, std::u16string& others) {
  std::array<char, kNameCapacity> bytes;
  for (std::size_t i = 0; i < units.size(); ++i) {
    bytes[i] = units[i] < 0x80 ? static_cast<char>(units[i]) : static_cast<char>(0x80);
    if (units[i] >= 0x80) others.push_back(units[i]);
  }
  AssignName(shape, {bytes.data(), units.size()});
}

}  // namespace

bool IsEntryName(std::string_view name, std::uint16_t unit) {
  if (unit == 1) {
    return !name.empty() && name.size() <= kNameCapacity && name != "." && name != ".." &&
           name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
  }
  if (unit != 2 || name.empty() || name.size() % 2 != 0 || name.size() > 2 * kNameCapacity)
    return false;
  return FindNameFault(Units(name)) == NameFault::kNone;
}

bool IsStoredCleaning(std::string_view old_name, std::string_view new_name, std::uint16_t unit) {
  if (unit == 1) {
    NameString cleaned = MakeName(old_name);
    CleanName(cleaned);
    return ViewName(cleaned) == new_name;
  }
  NameString old_shape, new_shape;
  std::u16string old_others, new_others;
  SplitAscii(Units(old_name), old_shape, old_others);
  SplitAscii(Units(new_name), new_shape, new_others);
  CleanName(old_shape);
  return WithoutTrailingSpacesAndDots(ViewName(old_shape)) == ViewName(new_shape) &&
         old_others == new_others;
}

std::uint64_t RecordSizeBound(std::uint64_t listed, std::uint16_t unit) noexcept {
  constexpr std::uint64_t kFrame = 7;  // length, kind, CRC
  const std::uint64_t name = 2 + kNameCapacity * unit;
  const std::uint64_t intent = kFrame + 2 * name;
  constexpr std::uint64_t outcome = kFrame + 1 + 8 + 8 + 8 + 4 + 8 + 8 + 4;  // 'D' at its longest
  constexpr std::uint64_t restored = 2 * (kFrame + 4), undo_begins = kFrame + 8,
                          end = kFrame + 32 + kFrame + 8;  // and the stop before it
  // Past any real folder's count the bound stops growing, rather than wrap.
  const std::uint64_t renames =
      std::min<std::uint64_t>(listed, std::uint64_t{1} << 32) * kRenamesPerListed +
      kRenamesUnlisted;
  return kRecordPreambleSize + EntryBuffer::kEntryBufferSize + end +
         renames * (intent + outcome + restored + undo_begins);
}

std::vector<std::size_t> UndoOrder(const PassRecord& pass) {
  std::vector<std::size_t> order;
  for (std::size_t i = pass.renames.size(); i-- > 0;) {
    const RecordedRename& rename = pass.renames[i];
    // A pending rename is included, since the record may have ended after the rename was made and
    // before its outcome was written. With 0 done, 1 failed, 2 restored and 3 pending, the order
    // is 3, 0.
    if (!rename.restored && rename.outcome != RecordedRename::Outcome::kFailed) order.push_back(i);
  }
  return order;
}
