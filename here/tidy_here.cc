// SPDX-License-Identifier: MIT
// nametidy-here [FOLDER]: the preview of FOLDER, a question, and on yes the
// pass there, made in this process by the pass's own loop, with every
// rename recorded as the platform makes it; then what it renamed and kept.
// --undo puts the names of the folder's last pass back, never replacing an
// entry; --history lists the recorded passes.
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "console.h"
#include "enter_wait.h"
#include "entry_identity.h"
#include "entry_sets.h"
#include "folder.h"
#include "folder_listing.h"
#include "here.h"
#include "here_names.h"
#include "listing.h"
#include "preview.h"
#include "quoting.h"
#include "record.h"
#include "rename.h"
#include "rename_pass.h"
#include "state_files.h"
#include "system_error.h"
#include "version_text.h"

namespace {

constexpr const char* kHelp =
    "Usage: nametidy-here [--yes] [FOLDER]\n"
    "       nametidy-here --preview [FOLDER]\n"
    "       nametidy-here --undo [--yes] [FOLDER]\n"
    "       nametidy-here --history [FOLDER]\n"
    "       nametidy-here --history --all\n"
    "       nametidy-here --forget [--yes] [FOLDER]\n"
    "       nametidy-here --help | --version\n"
    "\n"
    "Shows what nametidy would do in FOLDER (the working directory if none is\n"
    "given), asks, and on yes tidies it, recording every rename it makes. The\n"
#ifdef _WIN32
    "record is kept in the user's state folder (%LOCALAPPDATA%\\nametidy), never\n"
    "in the folder.\n"
#else
    "record is kept in the user's state folder ($XDG_STATE_HOME/nametidy, by\n"
    "default ~/.local/state/nametidy), never in the folder.\n"
#endif
    "\n"
    "  -y, --yes  answer yes instead of asking (for scripts and jobs)\n"
    "  --preview  only show the preview\n"
    "  --undo     put back the names of the folder's last pass that is not yet\n"
    "             undone: shows what it would restore and why not the rest, and\n"
    "             asks; it never replaces an entry, and renames back only the\n"
    "             entry that the pass renamed\n"
    "  --history  list the recorded passes of the folder; with --all, every\n"
    "             folder that has records: its path, its passes, whether that\n"
    "             folder is still there, and where its records are kept\n"
    "  --forget   delete the folder's records, once asked: its passes can then\n"
    "             no longer be undone\n"
    "\n"
    "Exit status: 0 everything asked was done, or nothing to do (an entry kept\n"
    "because its name is taken counts as done); 1 answered no; 2 an error\n"
    "stopped it before it changed anything, nothing asked could be done, or the\n"
    "record of the pass was lost; 3 done in part, each failure named on its line;\n"
    "130 stopped by a signal or Ctrl+C, what was done recorded.\n";

struct Request {
  enum class Mode { kTidy, kPreview, kUndo, kHistory, kForget, kHelp, kVersion } mode = Mode::kTidy;
  bool yes = false;
  bool all = false;                     // --history of every folder
  const std::string* folder = nullptr;  // null: the working directory
};

// Ends the program with one line on standard error and status 2.
struct Failure {
  std::string message;
};
[[noreturn]] void Fail(const std::string& message) { throw Failure{message}; }

Request ParseArguments(const std::vector<std::string>& argv) {
  Request request;
  bool operands_only = false, mode_given = false;
  for (std::size_t i = 1; i < argv.size(); ++i) {
    const std::string_view argument = argv[i];
    const auto set_mode = [&](Request::Mode mode) {
      if (mode_given) Fail("give one of --preview, --undo, --history, --forget (try --help)");
      mode_given = true;
      request.mode = mode;
    };
    if (!operands_only && argument.size() > 1 && argument[0] == '-') {
      if (argument == "--")
        operands_only = true;
      else if (argument == "--yes" || argument == "-y")
        request.yes = true;
      else if (argument == "--preview")
        set_mode(Request::Mode::kPreview);
      else if (argument == "--undo")
        set_mode(Request::Mode::kUndo);
      else if (argument == "--history")
        set_mode(Request::Mode::kHistory);
      else if (argument == "--forget")
        set_mode(Request::Mode::kForget);
      else if (argument == "--all")
        request.all = true;
      else if (argument == "--help")
        set_mode(Request::Mode::kHelp);
      else if (argument == "--version")
        set_mode(Request::Mode::kVersion);
      else
        Fail("unknown option " + ShellQuote(argument) + " (try --help)");
    } else if (request.folder == nullptr) {
      request.folder = &argv[i];
    } else {
      Fail("one folder at a time: " + ShellQuote(argument) + " (try --help)");
    }
  }
  if (request.all && (request.mode != Request::Mode::kHistory || request.folder != nullptr))
    Fail("--all goes with --history, and no folder (try --help)");
  return request;
}

bool printed = true;
// Whether to wait for Enter before the end: in a window of its own, as an
// Explorer verb opens it, and on Windows unless --yes says a job runs it.
bool wait_at_exit = false;
void Say(std::string_view text) { printed = WriteText(stdout, text) && printed; }

std::int64_t Now() { return static_cast<std::int64_t>(std::time(nullptr)); }

// Asks `question` on standard output and reads the answer: the end of
// input, or anything but y or yes, answers no.
bool Ask(const std::string& question) {
  Say(question);
  std::fflush(stdout);
  const std::string answer = ReadAnswer();
  // The answer as a terminal would have echoed it, when it came from
  // elsewhere; the end of input, as a line of its own.
  if (!InputIsTerminal())
    Say(answer.empty() || answer.back() != '\n' ? answer + "\n" : answer);
  else if (answer.empty() || answer.back() != '\n')
    Say("\n");
  return SaysYes(answer);
}

// The folder to work on, made the working directory, with what is known
// of it.
struct Folder {
  std::string shown;  // as messages name it
  std::string path;   // absolute, as recorded
  EntryIdentity identity;
  FolderMarks marks;
  bool stable = true;
};

Folder OpenFolder(const std::string* folder) {
  Folder entered;
  entered.shown = folder ? ShellQuote(*folder) : std::string("the working directory");
  if (const std::int32_t error = EnterFolder(folder ? *folder : std::string(".")))
    Fail("cannot open " + entered.shown + ": " + WhyNotEntered(error) + "; nothing renamed");
  entered.path = WorkingDirectoryPath();
  if (entered.path.empty())
    Fail("cannot find the path of " + entered.shown + ": " + DescribeError(errno));
  entered.identity = IdentifyEntry(MakeName("."));
  if (!entered.identity.known)
    Fail("cannot look up " + entered.shown + ": " + DescribeError(errno));
  entered.stable = IdentitiesStable();
  entered.marks = MarksOfFolder();
  return entered;
}

// Stops the program where the folder's path, or the working folder, no
// longer names the folder entered: it was moved, or another was put in its
// place, while the question waited. Windows would not let it go; Linux
// does, and Wine then takes names from the path.
void RequireFolderStill(const Folder& folder, const char* nothing) {
  if (!folder.stable) return;  // numbers that do not last cannot tell
  if (SameFolder(IdentifyFolderAt(folder.path), folder.identity, kRecordUnit) &&
      SameFolder(IdentifyNamed("."), folder.identity, kRecordUnit))
    return;
  Fail(ShellQuote(folder.path) +
       " no longer names the folder shown: it was moved or replaced while the question "
       "waited; " +
       nothing);
}

// Whether `a` and `b` bear one serial and one birth time (known): one folder,
// or a copy of it that keeps both (a btrfs snapshot, a cloned drive).
bool SameSerialAndBirth(const EntryIdentity& a, const EntryIdentity& b) {
  return a.has_birth && b.has_birth && a.serial == b.serial && a.serial_high == b.serial_high &&
         a.birth_seconds == b.birth_seconds && a.birth_nanoseconds == b.birth_nanoseconds;
}

// What is at `path`, where a pass was made in a folder of the serial and
// birth time of `now`: `now` itself, that folder still (so that `now` is a
// copy of it), or neither.
enum class AtPath { kThisFolder, kThatFolder, kNeither };
AtPath WhatIsAt(const std::string& path, const EntryIdentity& now) {
  const EntryIdentity there = IdentifyFolderAt(path);
  if (!SameSerialAndBirth(there, now)) return AtPath::kNeither;
  return there.device == now.device ? AtPath::kThisFolder : AtPath::kThatFolder;
}

// Whether `folder` is a copy of the folder that `pass` was made in, which
// is still at its path: a btrfs snapshot, whose device number may be the
// one that folder had when mounted before, or a cloned drive.
bool CopyOfItsFolder(const PassRecord& pass, const Folder& folder) {
  return pass.stable && pass.path != folder.path &&
         SameSerialAndBirth(pass.folder, folder.identity) &&
         WhatIsAt(pass.path, folder.identity) == AtPath::kThatFolder;
}

// What a record kept under another key is to this folder.
enum class Kinship {
  kNone,       // another folder's, or unreadable
  kIdentity,   // made in a folder of this one's inode and birth time, on a
               // device of another number, which is not at its path now:
               // this folder moved since, or a copy of it (a btrfs
               // snapshot, a cloned drive), which cannot be told apart
  kThisFolder  // that, and this folder is at the path it was made at
};

// Kinship of the record at `path` to `folder`. Without a birth time a
// serial alone could be another folder's: none is then this one's.
Kinship KinshipOf(const std::string& path, const Folder& folder, std::string* made_at = nullptr) {
  const EntryIdentity& now = folder.identity;
  std::string bytes;
  if (!ReadRecordFile(path, bytes).empty()) return Kinship::kNone;
  RecordReading reading = ReadRecord(bytes);
  if (reading.problem != RecordProblem::kNone || reading.pass.cut_before_start ||
      !ReadableNames(reading.pass))
    return Kinship::kNone;
  const EntryIdentity& then = reading.pass.folder;
  if (!SameSerialAndBirth(then, now)) return Kinship::kNone;
  if (made_at != nullptr) *made_at = reading.pass.path;
  return WhatIsAt(reading.pass.path, now) == AtPath::kThisFolder ? Kinship::kThisFolder
                                                                 : Kinship::kIdentity;
}

// Where the folder's device has another number than when its passes were
// recorded (a drive attached again, btrfs mounted again), their records
// are under the key of that number: the keys elsewhere of this folder's
// serial that hold records of kinship `kinship` to it.
std::vector<std::string> KeysOfKin(const FolderRecords& records, const Folder& folder,
                                   Kinship kinship) {
  std::vector<std::string> keys;
  if (!folder.stable || !folder.identity.has_birth) return keys;
  for (const std::string& key : records.KeysElsewhere(folder.identity))
    for (const std::string& path : records.Passes(key))
      if (KinshipOf(path, folder) == kinship) {
        keys.push_back(key);
        break;
      }
  return keys;
}

// Tells of records made in a folder of this one's identity elsewhere that
// are not taken for this folder's, and how to have them undone.
void TellOfKin(const FolderRecords& records, const Folder& folder) {
  for (const std::string& key : KeysOfKin(records, folder, Kinship::kIdentity)) {
    std::string made_at;
    for (const std::string& path : records.Passes(key))
      if (KinshipOf(path, folder, &made_at) == Kinship::kIdentity) break;
    Say("Passes recorded in " + ShellQuote(made_at) +
        ", a folder with this one's inode and birth time on a device numbered otherwise, are "
        "kept in " +
        records.FolderOf(key) +
        ". They are not taken for this folder's, which is not at that path: it may be a copy "
        "of that folder (a snapshot, say). If it is that folder, moved, they are undone from "
        "that path.\n");
  }
}

// Takes those records over, where the folder has none yet, so that the
// undo and the next pass go on from them.
void TakeOverRenumbered(FolderRecords& records, const Folder& folder) {
  if (!records.Passes().empty()) return;
  for (const std::string& key : KeysOfKin(records, folder, Kinship::kThisFolder)) {
    std::size_t moved = 0;
    const Locking taken = records.TakeOver(
        key,
        [&](const std::string& path) { return KinshipOf(path, folder) == Kinship::kThisFolder; },
        moved);
    if (taken.result == LockResult::kBusy)
      Fail("the records of " + folder.shown + " in " + key +
           " are busy: another nametidy-here is working on them; try again when it is done");
    if (taken.result == LockResult::kFailed) Fail(taken.problem + "; nothing renamed");
    if (moved == 0) continue;
    Say("The records of " + folder.shown + " were kept under the number its device had then (" +
        key + "); they are taken over.\n");
    return;
  }
}

// The folder's records, locked for this run (or only open, to read, without
// `lock`). Locked, those kept under another number of its device are taken
// over.
void OpenRecords(FolderRecords& records, const Folder& folder, bool lock = true) {
  const std::string state = UserStateFolder();
  if (state.empty())
    Fail(std::string("no state folder for the record: ") + kNoStateFolder + "; nothing renamed");
  const Locking taken =
      records.Open(state, FolderKey(folder.identity, folder.stable, folder.path), false, lock);
  if (taken.result == LockResult::kBusy)
    Fail(folder.shown +
         " is busy: another nametidy-here is working on it; try again when it is done");
  if (taken.result == LockResult::kFailed) Fail(taken.problem + "; nothing renamed");
  if (lock) TakeOverRenumbered(records, folder);
}

// The names of the entries of `folder` that hold the user's state folder,
// or a folder on the way to it, as the pass lists them: renamed, one would
// take the records with it, and the undo would find none. The path as given
// is walked, whose links are entries too, and where each of its levels
// leads, every link on the way followed.
std::vector<std::string> EntryHoldingState(const Folder& folder) {
  std::vector<std::string> held;
  const std::string state = UserStateFolder();
  if (state.empty()) return held;
  std::vector<std::string> paths = {state, RealPath(state)};
  for (std::size_t at = state.find(kPathSeparator); at != std::string::npos;
       at = state.find(kPathSeparator, at + 1))
    if (at > 0) paths.push_back(RealPath(state.substr(0, at)));
  for (const std::string& path : paths) {
    for (std::size_t at = path.find(kPathSeparator);
         at != std::string::npos && at + 1 < path.size(); at = path.find(kPathSeparator, at + 1)) {
      // The folder above the component after `at`: "/" or "C:\" at the top.
      const bool top = at == 0 || (at == 2 && path[1] == ':');
      const std::string above = path.substr(0, top ? at + 1 : at);
      if (!SameFolder(IdentifyFolderAt(above), folder.identity, kRecordUnit)) continue;
      const std::size_t end = path.find(kPathSeparator, at + 1);
      const std::string name =
          ListedName(path.substr(at + 1, end == std::string::npos ? end : end - at - 1));
      if (!name.empty() && std::find(held.begin(), held.end(), name) == held.end())
        held.push_back(name);
    }
  }
  return held;
}

// A name as the pass lists it, quoted as people read it.
std::string Shown(std::string_view listed) {
  return ShellQuote(kListedNamesNeedShowing ? ShownName(listed) : std::string(listed));
}

// A preview line with its names as people read them (ShownName), as the
// line of an entry kept for having no exact form in the code page shows
// its own name.
class ShownLine {
 public:
  explicit ShownLine(const PreviewLine& line) : line_(line) {
    for (auto [name, held] : {std::pair{&line_.old_name, &old_},
                              {&line_.new_name, &new_},
                              {&line_.holder_name, &holder_},
                              {&line_.holder_old_name, &holder_old_},
                              {&line_.doubt, &doubt_},
                              {&line_.renamed_by, &renamed_by_}})
      if (!name->empty()) *name = *held = ShownName(*name);
    for (const std::string_view step : line.further) further_.push_back(ShownName(step));
    further_views_.assign(further_.begin(), further_.end());
    line_.further = further_views_;
  }
  ShownLine(const ShownLine&) = delete;
  ShownLine& operator=(const ShownLine&) = delete;
  const PreviewLine& line() const { return line_; }

 private:
  PreviewLine line_;
  std::string old_, new_, holder_, holder_old_, doubt_, renamed_by_;
  std::vector<std::string> further_;
  std::vector<std::string_view> further_views_;
};

// A listing of the working directory, with the serial of each entry.
struct Listing {
  NameTable names;
  std::vector<std::uint64_t> serials;
};

Listing ListFolder(const Folder& folder) {
  Listing listing;
  if (const std::int32_t error = ListDirectory(listing.names, &listing.serials))
    Fail("cannot read " + folder.shown + ": " + DescribeError(error));
  return listing;
}

std::vector<ListedEntry> Entries(const Listing& listing) {
  std::vector<ListedEntry> entries;
  entries.reserve(listing.names.size());
  for (std::size_t i = 0; i < listing.names.size(); ++i)
    entries.push_back({listing.names[i], listing.serials[i]});
  return entries;
}

// The records kept under a folder's key that another folder, which bore its
// numbers before, made: never undone or listed as this folder's, and told.
class Others {
 public:
  void Add(const std::string& made_at) {
    if (std::find(paths_.begin(), paths_.end(), made_at) == paths_.end()) paths_.push_back(made_at);
    ++count_;
  }
  void Tell(const FolderRecords& records) const {
    if (count_ == 0) return;
    std::string where;
    for (const std::string& path : paths_) where += (where.empty() ? "" : ", ") + ShellQuote(path);
    Say(std::to_string(count_) + (count_ == 1 ? " pass" : " passes") + " kept in " +
        records.folder() +
        " for this folder's numbers (device and inode) belong to another folder, made in " + where +
        ", which bore them before; they are not undone or listed here.\n");
  }

 private:
  std::vector<std::string> paths_;
  std::size_t count_ = 0;
};

// Tells of the passes kept for this folder that were made in the folders
// `copied` at their paths, of which this one is a copy.
void TellOfCopies(const std::vector<std::string>& copied) {
  for (const std::string& original : copied)
    Say("Passes recorded here were made in " + ShellQuote(original) +
        ", which is still there: this folder is a copy of it (a snapshot, say), and they are " +
        "undone from there.\n");
}

// Tells of the last record that another folder's records hold of a pass made
// at this folder's path: a folder moved to another file system and back,
// say, has another identity, and its records are kept under the old one.
void TellOfRecordsMadeAtPath(const FolderRecords& records, const Folder& folder) {
  // Whether the folder folds case takes a listing: asked once a record is
  // there to compare, not before.
  int folds_case = -1;
  const auto same_path = [&](std::string_view path) {
    if (path == folder.path) return true;
    if (folds_case < 0) folds_case = FolderFoldsCase() ? 1 : 0;
    return folds_case == 1 && FoldRecordedName(path) == FoldRecordedName(folder.path);
  };
  std::string found;
  for (const std::string& other : records.Keys()) {
    if (records.FolderOf(other) == records.folder()) continue;
    for (const std::string& path : records.Passes(other)) {
      std::string bytes;
      if (!ReadRecordFile(path, bytes).empty()) continue;
      RecordReading reading = ReadRecord(bytes);
      if (reading.problem == RecordProblem::kNone && !reading.pass.cut_before_start &&
          ReadableNames(reading.pass) && same_path(reading.pass.path))
        found = path;
    }
  }
  if (found.empty()) return;
  Say("A pass was recorded at this path for a folder of another identity (this one moved away "
      "and back, across file systems, say): " +
      found + ". It is kept there, and not undone from here.\n");
}

// Tells of nametidy-here 1.2's log, where it names this folder.
void TellOfLegacyLog(const Folder& folder) {
  const std::string log = LegacyLogNaming(folder.path);
  if (log.empty()) return;
  Say("This folder was tidied by nametidy-here 1.2, whose log " + log +
      " lists each rename by its names alone, not by the entry renamed: it cannot be undone "
      "safely from there, and the log is left as it is.\n");
}

// Reads the record at `path`, refusing one it cannot read whole; a record
// is never changed for being refused.
PassRecord ReadPass(const std::string& path) {
  std::string bytes;
  if (const std::string problem = ReadRecordFile(path, bytes); !problem.empty()) Fail(problem);
  RecordReading reading = ReadRecord(bytes);
  switch (reading.problem) {
    case RecordProblem::kNone: break;
    case RecordProblem::kNewer:
      Fail(path + " is a record of version " + std::to_string(reading.version) +
           ", newer than this nametidy-here reads (" + std::to_string(kRecordVersion) +
           "); it is left as it is");
    case RecordProblem::kNotARecord:
      Fail(path + " is not a record of nametidy; it is left as it is");
    case RecordProblem::kCorrupt:
      Fail(path + " is corrupt at byte " + std::to_string(reading.at) + "; it is left as it is");
  }
  // One cut before it began holds no names, nor the unit of them.
  if (!reading.pass.cut_before_start && !ReadableNames(reading.pass))
    Fail(path + " is a record of nametidy-here on another system; it is left as it is");
  return std::move(reading.pass);
}

// A record taken over from another number of the folder's device names that
// number for the folder and its entries: they are on the folder's now.
void OnTheFoldersDevice(PassRecord& pass, const Folder& folder) {
  if (!pass.stable || pass.folder.serial != folder.identity.serial) return;
  pass.folder.device = folder.identity.device;
  for (RecordedRename& rename : pass.renames) rename.identity.device = folder.identity.device;
}

// Settles a record that an undo cut short after it asked for a rename
// back, before anything else is read from it: the entry tells whether the
// rename back was made, and the record is made to say so (its 'U' added,
// or its 'R' taken away), under the folder's lock.
void SettleCutUndo(const std::string& path, PassRecord& pass,
                   const std::function<EntryIdentity(std::string_view)>& look_up) {
  const auto cut = std::find_if(pass.renames.begin(), pass.renames.end(),
                                [](const RecordedRename& rename) { return rename.restoring; });
  if (cut == pass.renames.end()) return;
  const bool made = RestoreWasMade(*cut, pass.stable, look_up);
  RecordFile file;
  if (const std::string problem =
          file.OpenToAppend(path, made ? pass.whole : pass.before_restoring);
      !problem.empty())
    Fail(problem + "; nothing restored");
  EntryBuffer buffer;
  buffer.Restored(static_cast<std::uint32_t>(cut - pass.renames.begin()));
  if ((made && !file.Append(buffer.bytes())) || !file.Sync())
    Fail("cannot write " + path + ": " + std::strerror(errno) + "; nothing restored");
  cut->restoring = false;
  cut->restored = made;
  pass.whole = file.size();
  Say("The last undo was cut short " +
      std::string(made ? "just after it renamed " : "before it renamed ") +
      ShellQuote(cut->new_name) + " back to " + ShellQuote(cut->old_name) + "; " + path +
      " now says so.\n");
}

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
  Recorder(RecordFile& file, const NameIndex<NameTable>& listed,
           std::vector<std::uint8_t>& promises, std::size_t entries, const NameRules& held)
      : file_(file), listed_(listed), promises_(promises), given_(2 * entries), held_(held) {}
  bool Renaming(const NameString& old_name, const NameString& new_name) noexcept {
    if (error_ != 0) return false;
    if (Held(ViewName(old_name))) return false;  // as the preview said
    const std::string_view old_recorded = RecordedName(ViewName(old_name), old_room_),
                           new_recorded = RecordedName(ViewName(new_name), new_room_);
    // A name with no form in the record is not renamed: it could not be
    // undone.
    if (old_recorded.empty() || new_recorded.empty()) return false;
    buffer_.Intent(old_recorded, new_recorded);
    if (!file_.Append(buffer_.bytes())) {
      error_ = errno;
      return false;  // what cannot be recorded is not renamed
    }
    buffer_.Clear();
    return true;
  }
  void Renamed(const NameString& old_name, const NameString& new_name,
               const EntryIdentity& identity) noexcept {
    buffer_.Done(identity);
    ++made_;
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
  void NotRenamed(const NameString& old_name, const NameString&, std::int32_t error) noexcept {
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
  // Writes the last outcome and the end, and flushes the record to disk:
  // 0 or the error.
  // `kept`: the closing line's count of entries kept.
  // Whether the pass stopped renaming because its record could not be
  // written: else an error of Finish's came after its last rename.
  bool stopped() const noexcept { return error_ != 0 && !finishing_; }
  int Finish(std::int64_t time, std::uint64_t kept) noexcept {
    if (error_ == 0) finishing_ = true;
    buffer_.End(time, made_, report_.again, kept);
    if (error_ == 0 && !file_.Append(buffer_.bytes())) error_ = errno;
    if (error_ == 0 && !file_.Sync()) error_ = errno;
    if (error_ == 0 && !file_.SyncFolder()) error_ = errno;
    return error_;
  }
  const PassReport& report() const { return report_; }

 private:
  // What is told during the pass (only what the preview did not say): the
  // line that `line` makes.
  template <class Line>
  void Tell(const Line& line) noexcept {
    try {
      std::string text = line();
      if (!told_) Say("\n");
      told_ = true;
      Say(text);
    } catch (...) {  // out of memory: the line is not told, the pass goes on
    }
  }
  RecordFile& file_;
  const NameIndex<NameTable>& listed_;
  std::vector<std::uint8_t>& promises_;
  EntryBuffer buffer_;
  std::array<char, 2 * kNameCapacity> old_room_, new_room_;
  GivenNames given_;  // the names this pass gave, with the serials of their entries
  // Whether `name` is one of the held, compared as the preview compared it
  // (which allocates only where the records' folder is in this one).
  bool Held(std::string_view name) const noexcept {
    if (held_.held.empty()) return false;
    try {
      return std::ranges::any_of(held_.held, [&](const std::string& held) {
        return held_.fold ? held_.fold(held) == held_.fold(name) : held == name;
      });
    } catch (...) {  // out of memory: not renamed, to be safe
      return true;
    }
  }
  const NameRules& held_;
  std::uint64_t made_ = 0;
  PassReport report_;
  bool told_ = false;
  bool finishing_ = false;  // no error before Finish
  int error_ = 0;
};

int Tidy(const Request& request) {
  const Folder folder = OpenFolder(request.folder);
  FolderRecords records;
  const bool preview_only = request.mode == Request::Mode::kPreview;
  if (!preview_only) OpenRecords(records, folder);

  // The preview, as nametidy-preview shows it.
  Say("Folder: " + ShellQuote(folder.path) + "\n\n");
  const Listing before = ListFolder(folder);
  const bool folds_case = DirectoryFoldsCase(before.names);
  const std::vector<std::string> held = EntryHoldingState(folder);
  const NameRules rules{folds_case ? FoldCase : nullptr,
                        folds_case ? SameName : nullptr,
                        kPlatformRenameRule,
                        kDotHides,
                        CodePageNumber(),
                        held};
  const ListingStyle style{false, false, kDotHides};
  ListingCounts counts;
  std::vector<std::uint8_t> promises(before.names.size(), 0);  // by entry, for now
  PreviewPass(before.names, rules, [&](const PreviewLine& line) {
    CountLine(line, kDotHides, counts);
    if (line.outcome != PreviewLine::Outcome::kClean)
      promises[line.entry] =
          (line.outcome == PreviewLine::Outcome::kRenamed ? kToRename : kToKeep) | kStill;
    Say(FormatLine(kListedNamesNeedShowing ? ShownLine(line).line() : line, style));
  });
  Say(FormatSummary(counts));
  if (counts.renamed > 0 && !DirectoryWritable())
    Say(ShellQuote(folder.path) + " is not writable: every rename listed would fail\n");
  if (preview_only) return 0;
  if (counts.renamed == 0) {
    Say("\nNothing to rename.\n");
    return 0;
  }
  if (!folder.stable)
    Say("\nThis file system keeps no lasting identity of entries: an undo will match each\n"
        "entry by its kind, size and modification time, unverified.\n");
  if (!request.yes && !Ask("\n" + Question(counts.renamed))) {
    Say("Nothing renamed.\n");
    return 1;
  }
  RequireFolderStill(folder, "nothing renamed");

  // What others changed while the question waited is told, and the pass
  // takes the folder as it is now.
  const Listing now = ListFolder(folder);
  const std::vector<ListingChange> changed = CompareListings(Entries(before), Entries(now));
  // The names that no entry bears now (a listing may hold a name twice,
  // where names stand for others that the code page cannot spell).
  std::vector<std::string_view> gone;
  if (!changed.empty()) {
    std::vector<std::string> shown_names;  // the names of `changed`, as people read them
    std::vector<ListingChange> shown = changed;
    if (kListedNamesNeedShowing) {
      shown_names.reserve(changed.size());
      for (ListingChange& change : shown)
        change.name = shown_names.emplace_back(ShownName(change.name));
    }
    Say(ChangesLine(DescribeChanges(shown)));
    const NameIndex<NameTable> listed_now(now.names);
    for (const ListingChange& change : changed)
      if (change.kind == ListingChange::Kind::kGone &&
          listed_now.Find(change.name) == NameIndex<NameTable>::kNone)
        gone.push_back(change.name);
    std::sort(gone.begin(), gone.end());
  }
  // The preview's entries to rename or keep that are still there, each
  // counted, as the preview counted them.
  std::size_t still_promised = 0;
  for (std::uint32_t i = 0; i < before.names.size(); ++i) {
    if (promises[i] == 0) continue;
    if (std::binary_search(gone.begin(), gone.end(), before.names[i]))
      promises[i] &= static_cast<std::uint8_t>(~kStill);
    else
      ++still_promised;
  }
  // The promises by name from here on: on the first entry listed under each.
  const NameIndex<NameTable> listed(before.names);
  for (std::uint32_t i = 0; i < before.names.size(); ++i)
    if (const std::uint32_t first = listed.Find(before.names[i]); first != i) {
      promises[first] |= promises[i];
      promises[i] = 0;
    }

  EntryBuffer head;
  const std::string recorded_path = RecordedPath(folder.path);
  head.Begin(Now(), before.names.size(), folder.stable, folder.identity, folder.marks,
             recorded_path);
  if (head.cut())
    Fail("the path of " + folder.shown + " is too long for the record (" +
         std::to_string(recorded_path.size()) + " bytes); nothing renamed");
  const std::string record_path = records.NextPass();
  RecordFile file;
  if (const std::string problem = file.Create(record_path); !problem.empty())
    Fail(problem + "; nothing renamed");
  records.Keep();
  if (!file.Append(RecordPreamble(kRecordUnit)) || !file.Append(head.bytes()) || !file.Sync())
    Fail("cannot write " + record_path + ": " + std::strerror(errno) + "; nothing renamed");

  Recorder recorder(file, listed, promises, now.names.size(), rules);
  RunPass(recorder);
  // Kept: what the preview listed, is still there, and was not renamed.
  const PassReport& report = recorder.report();
  const std::size_t kept = still_promised - report.promised_renamed;
  const int record_error = recorder.Finish(Now(), kept);
  Say("\n");
  std::string closing = std::to_string(report.renamed) + " renamed";
  if (report.again > 0)
    closing += " (" + std::to_string(report.again) + " again, listed under the new name)";
  closing += ", " + std::to_string(kept) + " kept";
  if (!changed.empty()) closing += ", " + std::to_string(changed.size()) + " changed by others";
  Say(closing + ".\n");
  if (record_error != 0 && recorder.stopped()) {
    WriteText(stderr,
              "nametidy-here: the record " + record_path +
                  " could not be written: " + std::strerror(record_error) +
                  "; the pass stopped renaming there, and what is recorded can be undone\n");
    return 2;
  }
  if (record_error != 0) {
    std::fflush(stdout);
    WriteText(stderr, "nametidy-here: the record of this pass was lost: the end of " + record_path +
                          " could not be written to the disk (" + std::strerror(record_error) +
                          "); " + std::to_string(report.renamed + report.again) +
                          " renamed, which an undo may not find again\n");
    return 2;
  }
  // Whole, on the disk and where the undo looks for it: else the names
  // cannot be put back, and that is said, not the way back.
  if (const std::string lost = file.CheckAt(record_path); !lost.empty()) {
    std::fflush(stdout);
    WriteText(stderr, "nametidy-here: the record of this pass was lost: " + record_path + " " +
                          lost + "; " + std::to_string(report.renamed + report.again) +
                          " renamed, which no undo can put back\n");
    return 2;
  }
  if (report.renamed + report.again == 0) {
    Say("Recorded in " + record_path + "; nothing was renamed.\n");
    return report.failed == 0 ? 0 : 2;
  }
  Say("Recorded in " + record_path + "; nametidy-here --undo puts the names back.\n");
  if (report.failed == 0) return 0;
  return report.renamed + report.again == 0 ? 2 : 3;
}

int Undo(const Request& request) {
  const Folder folder = OpenFolder(request.folder);
  FolderRecords records;
  OpenRecords(records, folder);
  const std::vector<std::string> paths = records.Passes();
  // The last pass with renames left to restore: a rename that a kill kept
  // from being made is not one of them.
  const auto look_up = [](std::string_view name) { return IdentifyNamed(name); };
  // Whether the folder folds case takes a listing to tell, and matters only
  // where two names of a pass differ in case only.
  int folds_case = -1;  // not known yet
  PassRecord pass;
  std::string path;
  std::vector<UndoStep> steps;
  std::vector<std::string> copied;  // the folders this one is a copy of
  Others others;
  bool folder_unverified = false, any_of_this_folder = false;
  for (std::size_t i = paths.size(); i-- > 0 && path.empty();) {
    pass = ReadPass(paths[i]);
    if (CopyOfItsFolder(pass, folder)) {
      if (std::find(copied.begin(), copied.end(), pass.path) == copied.end())
        copied.push_back(pass.path);
      continue;
    }
    const RecordFit fit = FitOfRecord(pass, folder.identity, folder.marks);
    if (fit == RecordFit::kAnotherFolder) {
      others.Add(pass.path);
      continue;
    }
    folder_unverified = fit == RecordFit::kThisFolderUnverified;
    any_of_this_folder = true;
    OnTheFoldersDevice(pass, folder);
    SettleCutUndo(paths[i], pass, look_up);
    FoldName fold = nullptr;
    if (NamesFoldAlike(pass, FoldRecordedName)) {
      if (folds_case < 0) folds_case = FolderFoldsCase() ? 1 : 0;
      if (folds_case == 1) fold = FoldRecordedName;
    }
    steps = PlanUndo(pass, look_up, fold, !folder_unverified);
    for (UndoStep& step : steps) {
      if (step.refusal != UndoStep::Refusal::kNotMade) path = paths[i];
      step.unverified = step.unverified || folder_unverified;
    }
  }
  if (path.empty()) {
    Say("Nothing to undo in " + ShellQuote(folder.path) + ".\n");
    others.Tell(records);
    TellOfCopies(copied);
    if (paths.empty()) TellOfKin(records, folder);
    if (!any_of_this_folder) TellOfRecordsMadeAtPath(records, folder);
    if (!any_of_this_folder) TellOfLegacyLog(folder);
    if (paths.empty() && !folder.stable)
      Say("On this file system a folder's record is found by its path: a folder moved or\n"
          "renamed since its pass is undone once it is back at the path it had then.\n");
    return 0;
  }
  Say("Folder: " + ShellQuote(folder.path) + "\n");
  // Only where that path no longer names this folder: not a path to it by
  // a link, say.
  if (pass.path != folder.path &&
      !SameFolder(IdentifyFolderAt(pass.path), folder.identity, kRecordUnit))
    Say("(tidied as " + ShellQuote(pass.path) + ": it was moved or renamed since)\n");
  Say("Undoing the pass recorded in " + path + "\n");
  if (folder_unverified)
    Say("This file system keeps no birth time: the record is taken for this folder's by its\n"
        "inode and file system, which a folder made anew at that inode would share.\n");
  Say("\n");

  std::size_t planned = 0, unverified = 0, refused = 0;
  for (const UndoStep& step : steps) {
    const RecordedRename& rename = pass.renames[step.index];
    if (step.refusal == UndoStep::Refusal::kNotMade) continue;
    if (step.refusal != UndoStep::Refusal::kNone) {
      ++refused;
      // Named as its bearer bears it: a twin in other capitals, say.
      if (step.refusal == UndoStep::Refusal::kTaken) {
        UndoStep named = step;
        named.holder = NameBorne(rename.old_name);
        Say("not restored: " + ShellQuote(rename.old_name) + " (" + RefusalReason(named, rename) +
            ")\n");
        continue;
      }
      Say("not restored: " + ShellQuote(rename.old_name) + " (" + RefusalReason(step, rename) +
          ")\n");
      continue;
    }
    ++planned;
    if (step.unverified) ++unverified;
    Say(ShellQuote(rename.new_name) + " -> " + ShellQuote(rename.old_name) +
        (step.unverified ? " (unverified)\n" : "\n"));
  }
  if (planned == 0) {
    Say("\nNothing can be restored.\n");
    return 2;
  }
  if (unverified > 0)
    Say("\n" + std::to_string(unverified) + (unverified == 1 ? " entry is" : " entries are") +
        " unverified: matched by kind, size and modification time, or by name alone where the\n"
        "pass was cut short, since the record or the file system cannot tell its identity\n"
        "for certain.\n");
  if (!request.yes && !Ask("\nRestore " + std::to_string(planned) +
                           (planned == 1 ? " name" : " names") + "? [y/N] ")) {
    Say("Nothing restored.\n");
    return 1;
  }
  RequireFolderStill(folder, "nothing restored");

  RecordFile file;
  if (const std::string problem = file.OpenToAppend(path, pass.whole); !problem.empty())
    Fail(problem + "; nothing restored");
  const std::uint64_t start = file.size();
  EntryBuffer buffer;
  // Room for every entry the undo writes, set aside before its first
  // rename back: a full disk stops it here, before it renames anything.
  buffer.UndoBegins(Now());
  const std::uint64_t begins = buffer.bytes().size();
  buffer.Clear();
  buffer.Restoring(0);
  buffer.Restored(0);
  const std::uint64_t per_step = buffer.bytes().size();
  buffer.Clear();
  if (const int error = file.Reserve(begins + planned * per_step);
      error != 0 && error != EOPNOTSUPP)
    Fail("no room for the undo's record in " + path + ": " + std::strerror(error) +
         "; nothing restored");
  buffer.UndoBegins(Now());
  if (!file.Append(buffer.bytes()))
    Fail("cannot write " + path + ": " + std::strerror(errno) + "; nothing restored");
  Say("\n");
  std::size_t restored = 0, failed = refused;
  std::string stopped;  // why the undo stopped before its end
  for (const UndoStep& step : steps) {
    if (step.refusal != UndoStep::Refusal::kNone) continue;
    const RecordedRename& rename = pass.renames[step.index];
    const std::string_view from = rename.new_name, to = rename.old_name;
    // Checked, renamed without replacing, checked again. What is left is
    // the moment between the first check and the rename: another process
    // that puts a different entry under the new name just then has that
    // entry renamed instead. Nothing is replaced or lost even so, and the
    // second check tells it.
    if (!SameEntry(IdentifyNamed(from), step.expected, pass.stable)) {
      Say("not restored: " + ShellQuote(rename.old_name) + " (" + ShellQuote(rename.new_name) +
          " changed meanwhile)\n");
      ++failed;
      continue;
    }
    // The intent first: a rename back is never made that the record does
    // not hold. Killed after it, the next undo asks the entry.
    const std::uint64_t before = file.size();
    buffer.Clear();
    buffer.Restoring(static_cast<std::uint32_t>(step.index));
    if (!file.Append(buffer.bytes())) {
      stopped = "cannot write " + path + ": " + std::strerror(errno);
      break;
    }
    if (const std::int32_t error = RenameBack(from, to, step.expected, pass.stable)) {
      Say("not restored: " + ShellQuote(rename.old_name) + " (" + DescribeError(error) + ")\n");
      ++failed;
      // Nothing was renamed: its intent goes again, so that a record grows
      // only by what was undone.
      if (!file.TruncateTo(before)) {
        stopped = "cannot write " + path + ": " + std::strerror(errno);
        break;
      }
      continue;
    }
    buffer.Clear();
    buffer.Restored(static_cast<std::uint32_t>(step.index));
    if (!file.Append(buffer.bytes())) {
      ++restored;
      stopped = "cannot write " + path + ": " + std::strerror(errno) + "; " +
                ShellQuote(rename.old_name) + " is back, which the next undo finds";
      break;
    }
    ++restored;
    const EntryIdentity now = IdentifyNamed(to);
    if (!now.known)
      Say("restored as " + ShellQuote(rename.old_name) +
          ", and moved or renamed again since by another program: check it\n");
    else if (!SameEntry(now, step.expected, pass.stable))
      Say("restored as " + ShellQuote(rename.old_name) +
          ", but another entry had taken the place of " + ShellQuote(rename.new_name) +
          " just before: check it\n");
  }
  // An undo that put nothing back leaves no trace in the record.
  if (restored == 0 && stopped.empty() && !file.TruncateTo(start))
    stopped = "cannot write " + path + ": " + std::strerror(errno);
  if (stopped.empty() && !file.Sync())
    stopped = "cannot write " + path + ": " + std::strerror(errno);
  Say(std::to_string(restored) + " restored" +
      (failed > 0 ? ", " + std::to_string(failed) + " not restored" : std::string()) + ".\n");
  if (!stopped.empty()) {
    if (restored == 0) Fail(stopped + "; the undo stopped there");
    std::fflush(stdout);
    WriteText(stderr, "nametidy-here: " + stopped + "; the undo stopped there\n");
    return 3;  // done in part
  }
  return restored == 0 ? 2 : failed > 0 ? 3 : 0;
}

int History(const Request& request) {
  const Folder folder = OpenFolder(request.folder);
  FolderRecords records;
  OpenRecords(records, folder, false);  // to read: a pass may go on meanwhile
  std::vector<std::string> paths = records.Passes();
  // Records kept under another number of the folder's device: listed from
  // where they are, and taken over by the next pass or undo.
  std::string kept_in = records.folder();
  const bool own_records = !paths.empty();
  for (const std::string& key : KeysOfKin(records, folder, Kinship::kThisFolder)) {
    if (own_records) {
      Say("Passes of this folder recorded when its device had another number are kept apart in " +
          records.FolderOf(key) +
          ", since it has records of its own; they are not undone from here.\n");
      continue;
    }
    if (!paths.empty()) continue;  // the first key's, listed
    for (const std::string& path : records.Passes(key))
      if (KinshipOf(path, folder) == Kinship::kThisFolder) paths.push_back(path);
    kept_in = records.FolderOf(key);
    Say("These passes were recorded when the folder's device had another number; the next pass "
        "or undo here takes them over.\n");
  }
  // Only this folder's passes, numbered among themselves.
  std::vector<PassRecord> passes;
  std::vector<std::string> copied;  // the folders this one is a copy of
  Others others;
  for (const std::string& path : paths) {
    PassRecord pass = ReadPass(path);
    if (CopyOfItsFolder(pass, folder)) {
      if (std::find(copied.begin(), copied.end(), pass.path) == copied.end())
        copied.push_back(pass.path);
      continue;
    }
    if (FitOfRecord(pass, folder.identity, folder.marks) == RecordFit::kAnotherFolder) {
      others.Add(pass.path);
      continue;
    }
    // An undo cut short after it asked for a rename back: the entry tells
    // whether it was made (the next undo writes that down).
    OnTheFoldersDevice(pass, folder);
    for (RecordedRename& rename : pass.renames)
      if (rename.restoring)
        rename.restored = RestoreWasMade(rename, pass.stable,
                                         [](std::string_view name) { return IdentifyNamed(name); });
    passes.push_back(std::move(pass));
  }
  if (passes.empty()) {
    Say("No pass of nametidy-here is recorded for " + ShellQuote(folder.path) + ".\n");
    others.Tell(records);
    TellOfCopies(copied);
    TellOfKin(records, folder);
    TellOfRecordsMadeAtPath(records, folder);
    TellOfLegacyLog(folder);
    return 0;
  }
  Say("Passes recorded for " + ShellQuote(folder.path) + " in " + kept_in + ":\n");
  for (std::size_t i = 0; i < passes.size(); ++i)
    Say(HistoryLine(i + 1, passes[i]) + HistoryRenames(passes[i]));
  others.Tell(records);
  TellOfCopies(copied);
  return 0;
}

// Every folder that has records, with the path its last record names, its
// passes, whether the folder at that path now is it, and where its records
// are kept.
int HistoryOfAll() {
  const std::string state = UserStateFolder();
  if (state.empty()) Fail(std::string("no state folder for the records: ") + kNoStateFolder);
  FolderRecords records;
  const std::string problem = records.OpenState(state);
  std::size_t folders = 0;
  if (problem.empty()) {
    for (const std::string& key : records.Keys()) {
      const std::vector<std::string> passes = records.Passes(key);
      if (passes.empty()) continue;
      if (folders++ == 0) Say("Folders with passes recorded in " + state + ":\n");
      std::string bytes;
      std::string why = ReadRecordFile(passes.back(), bytes);
      RecordReading reading = ReadRecord(bytes);
      if (why.empty() && (reading.problem != RecordProblem::kNone ||
                          reading.pass.cut_before_start || !ReadableNames(reading.pass)))
        why = passes.back() + " cannot be read";
      const std::string count =
          std::to_string(passes.size()) + (passes.size() == 1 ? " pass" : " passes");
      if (!why.empty()) {
        Say("?  " + count + "  (" + why + ")  " + records.FolderOf(key) + "\n");
        continue;
      }
      const PassRecord& pass = reading.pass;
      const EntryIdentity there = IdentifyFolderAt(pass.path);
      const char* now =
          !there.known ? "no folder is there now"
          : FitOfRecord(pass, there, MarksOfFolderAt(pass.path)) == RecordFit::kAnotherFolder
              ? "another folder is there now"
              : "that folder is there";
      Say(ShellQuote(pass.path) + "  " + count + "  (" + now + ")  " + records.FolderOf(key) +
          "\n");
    }
  } else if (problem != "none") {
    Fail(problem);
  }
  if (folders == 0) Say("No folder has passes of nametidy-here recorded.\n");
  return 0;
}

// Deletes the records of the folder's passes, once asked.
int Forget(const Request& request) {
  const Folder folder = OpenFolder(request.folder);
  FolderRecords records;
  OpenRecords(records, folder);
  std::vector<std::string> paths;
  std::vector<PassRecord> passes;
  for (const std::string& path : records.Passes()) {
    PassRecord pass = ReadPass(path);
    // Another folder's, or the original's of this copy: not this folder's to forget.
    if (CopyOfItsFolder(pass, folder) ||
        FitOfRecord(pass, folder.identity, folder.marks) == RecordFit::kAnotherFolder)
      continue;
    paths.push_back(path);
    passes.push_back(std::move(pass));
  }
  if (paths.empty()) {
    Say("No pass of nametidy-here is recorded for " + ShellQuote(folder.path) + ".\n");
    return 0;
  }
  Say("Passes recorded for " + ShellQuote(folder.path) + " in " + records.folder() + ":\n");
  for (std::size_t i = 0; i < passes.size(); ++i) Say(HistoryLine(i + 1, passes[i]));
  const std::string count =
      std::to_string(paths.size()) + (paths.size() == 1 ? " pass" : " passes");
  if (!request.yes &&
      !Ask("\nForget " + count + "? Their renames can then no longer be undone. [y/N] ")) {
    Say("Nothing forgotten.\n");
    return 1;
  }
  std::size_t forgotten = 0;
  for (const std::string& path : paths) {
    if (const std::string problem = records.Forget(path); !problem.empty()) {
      Say(std::to_string(forgotten) + " forgotten.\n");
      Fail(problem);
    }
    ++forgotten;
  }
  records.ForgetFolder();
  Say(std::to_string(forgotten) + " forgotten.\n");
  return 0;
}

int Run(const std::vector<std::string>& arguments) {
  const Request request = ParseArguments(arguments);
  if (request.yes) wait_at_exit = OwnsConsoleAlone();  // a job's: nobody to read it
  ListingOutput output;                                // a Windows console takes the text as UTF-16
  switch (request.mode) {
    case Request::Mode::kHelp: Say(kHelp); return 0;
    case Request::Mode::kVersion: Say(VersionText("nametidy-here", NAMETIDY_VERSION)); return 0;
    case Request::Mode::kUndo: return Undo(request);
    case Request::Mode::kHistory: return request.all ? HistoryOfAll() : History(request);
    case Request::Mode::kForget: return Forget(request);
    case Request::Mode::kTidy:
    case Request::Mode::kPreview: return Tidy(request);
  }
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  int status = 2;
  wait_at_exit = OwnsConsoleAlone() || kWaitsForEnter;
  try {
    status = Run(ProgramArguments(argc, argv));
  } catch (const Failure& failure) {
    std::fflush(stdout);
    WriteText(stderr, "nametidy-here: " + failure.message + "\n");
  } catch (const std::bad_alloc&) {
    WriteText(stderr, "nametidy-here: out of memory\n");
  }
  if (std::fflush(stdout) != 0 || !printed) status = 2;
  if (wait_at_exit) WaitForEnter();
  return status;
}
