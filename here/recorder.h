// SPDX-License-Identifier: MIT
// The recorder of a pass of nametidy-here: it records each rename as the
// pass makes it, counts what the pass did in the preview's words, and
// tells, as they happen, the renames that the preview did not promise.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cli.h"
#include "entry_identity.h"
#include "entry_sets.h"
#include "listing.h"
#include "name_string.h"
#include "preview.h"
#include "record.h"
#include "stop.h"

class ProgressLine;
class RecordFile;

// What the preview said of each entry of its listing, and what became of
// it, as bits: by entry up to the pass, then by the index of the first
// entry listed under its name, since the pass knows an entry by its name.
enum Promise : std::uint8_t {
  kToRename = 1,  // the preview renames it
  kToKeep = 2,    // the preview keeps it
  kStill = 4,     // promised, and the folder still holds the name
  kCounted = 8,   // renamed, and counted so
};

// The pass's counts, in the preview's words.
struct PassReport {
  std::size_t renamed = 0, again = 0;
  std::size_t promised_renamed = 0;  // of the entries still promised, each name once
  std::size_t failed = 0;            // renames the preview promised that failed
};

// Where a Recorder writes its entries: the pass's record (RecordSinkOf), or
// a test's memory. Each call as RecordFile's: false on failure, with error() set.
class RecordSink {
 public:
  virtual bool Append(std::string_view bytes) noexcept = 0;
  virtual bool Sync() noexcept = 0;
  virtual bool SyncFolder() noexcept = 0;
  // Why the last call that failed did, as the platform numbers it.
  virtual std::int32_t error() const noexcept = 0;

 protected:
  ~RecordSink() = default;
};

// The record file `file` as a Recorder's sink.
class RecordSinkOf final : public RecordSink {
 public:
  explicit RecordSinkOf(RecordFile& file) : file_(file) {}
  bool Append(std::string_view bytes) noexcept override;
  bool Sync() noexcept override;
  bool SyncFolder() noexcept override;
  std::int32_t error() const noexcept override;

 private:
  RecordFile& file_;
};

// Records each rename of the pass as it is made: its intent with one write
// before the rename, its outcome after. The outcome waits in the buffer and
// goes with the next intent's write, or at the end: nothing happens in
// between, so that is the same moment, and one write a rename. It also
// tells, as they happen, the renames that the preview did not promise.
class Recorder {
 public:
  // `listed`: the entries the preview listed, by name; `promises`: what it
  // said of them (Promise bits, by index); `entries`: how many the folder
  // holds.
  // `held`: the rules of the preview, whose held names (the entries that
  // hold the records) are kept.
  // `tell`: where the lines told during the pass go; `stop_asked`:
  // whether the user asked the pass to stop, which it does before its
  // next rename.
  Recorder(RecordSink& file, const NameIndex<NameTable>& listed,
           std::vector<std::uint8_t>& promises, std::size_t entries, const NameRules& held,
           void (*tell)(std::string_view) = Say, bool (*stop_asked)() noexcept = StopAsked);
  // Counts each rename made on `line` too.
  void ShowProgress(ProgressLine* line) noexcept { progress_ = line; }
  bool Renaming(const NameString& old_name, const NameString& new_name) noexcept;
  void Renamed(const NameString& old_name, const NameString& new_name,
               const EntryIdentity& identity) noexcept;
  void NotRenamed(const NameString& old_name, const NameString&, std::int32_t error) noexcept;
  // Whether the pass stopped renaming because its record could not be
  // written: else an error of Finish's came after its last rename.
  bool stopped() const noexcept { return error_ != 0 && !finishing_; }
  // Whether the pass stopped renaming at the user's asking.
  bool stopped_at_asking() const noexcept { return asked_; }
  // Writes the last outcome, the stop where the user asked for one, and the
  // end, and flushes the record to disk: 0 or the error.
  // `kept`: the closing line's count of entries kept.
  std::int32_t Finish(std::int64_t time, std::uint64_t kept) noexcept;
  const PassReport& report() const { return report_; }

 private:
  // What is told during the pass (only what the preview did not say): the
  // line that `line` makes.
  template <class Line>
  void Tell(const Line& line) noexcept;
  // Whether `name` is one of the held, compared as the preview compared it
  // (which allocates only where the records' folder is in this one).
  bool Held(std::string_view name) const noexcept;

  RecordSink& file_;
  const NameIndex<NameTable>& listed_;
  std::vector<std::uint8_t>& promises_;
  EntryBuffer buffer_;
  std::array<char, 2 * kNameCapacity> old_room_, new_room_;
  GivenNames given_;  // the names this pass gave, with the serials of their entries
  const NameRules& held_;
  void (*tell_)(std::string_view);
  bool (*stop_asked_)() noexcept;
  ProgressLine* progress_ = nullptr;
  bool asked_ = false;  // the user asked to stop, and the pass did
  std::uint64_t made_ = 0;
  PassReport report_;
  bool told_ = false;
  bool finishing_ = false;  // no error before Finish
  std::int32_t error_ = 0;  // the platform's number for why the record failed
};
