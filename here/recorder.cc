// SPDX-License-Identifier: MIT
#include "recorder.h"

#include <algorithm>

#include "enter_wait.h"
#include "folder.h"
#include "folder_listing.h"
#include "here_names.h"
#include "progress.h"
#include "quoting.h"
#include "record_store.h"
#include "state_files.h"
#include "system_error.h"

namespace {

// A name as the pass lists it, quoted as people read it.
std::string Shown(std::string_view listed) {
  return ShellQuote(kListedNamesNeedShowing ? ShownName(listed) : std::string(listed));
}

}  // namespace

bool RecordSinkOf::Append(std::string_view bytes) noexcept { return file_.Append(bytes); }
bool RecordSinkOf::Sync() noexcept { return file_.Sync(); }
bool RecordSinkOf::SyncFolder() noexcept { return file_.SyncFolder(); }
std::int32_t RecordSinkOf::error() const noexcept { return file_.error(); }

Recorder::Recorder(RecordSink& file, const NameIndex<NameTable>& listed,
                   std::vector<std::uint8_t>& promises, std::size_t entries, const NameRules& held,
                   void (*tell)(std::string_view), bool (*stop_asked)() noexcept)
    : file_(file),
      listed_(listed),
      promises_(promises),
      given_(2 * entries),
      held_(held),
      tell_(tell),
      stop_asked_(stop_asked) {}

bool Recorder::Renaming(const NameString& old_name, const NameString& new_name) noexcept {
  if (error_ != 0 || asked_) return false;
  // Asked between two renames: the one before is whole, with its outcome.
  if (stop_asked_()) {
    asked_ = true;
    return false;
  }
  if (Held(ViewName(old_name))) return false;  // as the preview said
  const std::string_view old_recorded = RecordedName(ViewName(old_name), old_room_),
                         new_recorded = RecordedName(ViewName(new_name), new_room_);
  // A name with no form in the record is not renamed: it could not be
  // undone.
  if (old_recorded.empty() || new_recorded.empty()) return false;
  buffer_.Intent(old_recorded, new_recorded);
  if (!file_.Append(buffer_.bytes())) {
    error_ = file_.error();
    return false;  // what cannot be recorded is not renamed
  }
  buffer_.Clear();
  return true;
}

void Recorder::Renamed(const NameString& old_name, const NameString& new_name,
                       const EntryIdentity& identity) noexcept {
  buffer_.Done(identity);
  ++made_;
  if (progress_) progress_->Entry();
  const std::string_view old_view = ViewName(old_name);
  // An entry renamed before in this pass, listed again under the name this
  // pass gave it; another link of the same file is an entry of its own.
  const bool again = identity.known && given_.Has(identity.serial, old_view);
  if (identity.known) given_.Add(identity.serial, ViewName(new_name));
  if (again) {
    ++report_.again;
    Tell([&] {
      return "renamed again: " + Shown(old_view) + " -> " + Shown(ViewName(new_name)) +
             " (listed again under its new name)\n";
    });
    return;
  }
  ++report_.renamed;
  const std::uint32_t entry = listed_.Find(old_view);
  const std::uint8_t promise = entry == NameIndex<NameTable>::kNone ? 0 : promises_[entry];
  // Each name once, though an entry made under it meanwhile was renamed too.
  if ((promise & (kStill | kCounted)) == kStill) {
    promises_[entry] |= kCounted;
    ++report_.promised_renamed;
  }
  if (promise & kToRename) return;
  Tell([&] {
    return "renamed: " + Shown(old_view) + " -> " + Shown(ViewName(new_name)) +
           (promise & kToKeep ? " (the preview kept it)\n" : " (not in the preview)\n");
  });
}

void Recorder::NotRenamed(const NameString& old_name, const NameString&,
                          std::int32_t error) noexcept {
  buffer_.Failed(error);
  const std::string_view old_view = ViewName(old_name);
  const std::uint32_t entry = listed_.Find(old_view);
  // Not where the name was renamed already: another entry listed under
  // it (a look-alike) visits it after, and finds it gone.
  if (entry != NameIndex<NameTable>::kNone &&
      (promises_[entry] & (kToRename | kCounted)) == kToRename) {
    ++report_.failed;
    Tell([&] { return "kept: " + Shown(old_view) + " (" + DescribeError(error) + ")\n"; });
  }
}

std::int32_t Recorder::Finish(std::int64_t time, std::uint64_t kept) noexcept {
  if (error_ == 0) finishing_ = true;
  if (asked_) buffer_.Stopped(time);
  buffer_.End(time, made_, report_.again, kept);
  if (error_ == 0 && !file_.Append(buffer_.bytes())) error_ = file_.error();
  if (error_ == 0 && !file_.Sync()) error_ = file_.error();
  if (error_ == 0 && !file_.SyncFolder()) error_ = file_.error();
  return error_;
}

template <class Line>
void Recorder::Tell(const Line& line) noexcept {
  try {
    std::string text = line();
    if (!told_) tell_("\n");
    told_ = true;
    tell_(text);
  } catch (...) {  // out of memory: the line is not told, the pass goes on
  }
}

bool Recorder::Held(std::string_view name) const noexcept {
  if (held_.held.empty()) return false;
  try {
    return std::ranges::any_of(held_.held, [&](const std::string& held) {
      return held_.fold ? held_.fold(held) == held_.fold(name) : held == name;
    });
  } catch (...) {  // out of memory: not renamed, to be safe
    return true;
  }
}
