// SPDX-License-Identifier: MIT
// Where the records of a folder's passes are kept, and the lock that lets
// one nametidy-here at a time work on a folder: the state folder of the
// user (never inside the folder tidied), one subfolder per folder tidied,
// named by the folder's identity, with the lock and one file per pass.
//
// Only the user's own state folder is used. On POSIX every folder on its
// path must be the user's or root's, and writable by no one else unless it
// is sticky (as /tmp is); a symbolic link on the way, the state folder's own
// name included, is followed only where it is the user's or root's, and
// what it names is held to the same rule. The state folder itself must be
// the user's, with nothing granted to others (0700); its subfolders, the
// locks and the records too (0700, 0600), and of their kind: a link, a fifo
// or a device there is refused, never opened for more than a look. On
// Windows none of them may be a reparse point, and each must be owned by the
// user, with no account but the user, SYSTEM and Administrators allowed to
// write to it (state_trust.h). Anything else stops nametidy-here with one
// line that names the path and what is wrong with it.
//
// Above the record's format and the store's portable rules
// (record_store.h), which it includes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "entry_identity.h"
#include "record_store.h"

// The user's state folder for nametidy, from the values of XDG_STATE_HOME
// and HOME (null where unset): $XDG_STATE_HOME/nametidy where that is an
// absolute path (a relative one is ignored, as the XDG base directories
// say), else $HOME/.local/state/nametidy; empty if neither is known.
std::string StateFolder(const char* xdg_state_home, const char* home);

// What separates the parts of a path: '/' on POSIX, '\\' on Windows.
extern const char kPathSeparator;

// How taking a folder's lock came out.
enum class LockResult {
  kTaken,   // taken (or, where no lock was asked for, the records opened)
  kBusy,    // another nametidy-here holds it
  kFailed,  // something else is wrong: `problem` says what
};
struct Locking {
  LockResult result = LockResult::kTaken;
  std::string problem;  // with kFailed, the message why
  bool taken() const { return result == LockResult::kTaken; }
};

// A file of a record, written with plain writes, each whole or failed.
class RecordFile {
 public:
  RecordFile() = default;
  ~RecordFile();
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;
  // Makes `path` anew (never over an existing file), mode 0600, its name
  // on the disk before this returns: "" or why not.
  std::string Create(const std::string& path);
  // Opens `path` to append to it after its first `whole` bytes, taking off
  // what follows them (the part of an entry that a kill or a crash cut):
  // "" or why not.
  std::string OpenToAppend(const std::string& path, std::size_t whole);
  // Each of the calls below that fails keeps the platform's own number for
  // why in error(): errno on POSIX, GetLastError's on Windows, which
  // DescribeError words.
  //
  // Appends `bytes` with one write: false if not all went.
  bool Append(std::string_view bytes) noexcept;
  // Takes the record back to its first `size` bytes: false if it cannot.
  bool TruncateTo(std::uint64_t size) noexcept;
  // Sets room aside on the disk for `bytes` more, the size left as it is
  // (an entry is whole or not there: zeros after the last would read as a
  // cut): kUnsupported where the file system cannot (ext2; Wine).
  enum class Reserved { kDone, kUnsupported, kFailed };
  Reserved Reserve(std::uint64_t bytes) noexcept;
  // Flushes what was written to the disk: false if it fails.
  bool Sync() noexcept;
  // Flushes the folder of a record made by Create, its entries, to the
  // disk: false if it fails.
  bool SyncFolder() noexcept;
  // Why the last of the calls above that failed did, as the platform
  // numbers it; 0 where none has.
  std::int32_t error() const noexcept { return error_; }
  // Whether the file written is still the one at `path`, of the bytes
  // written: "" or what became of it ("is gone", "is another file now",
  // "holds N bytes, not M").
  std::string CheckAt(const std::string& path) const;
  std::uint64_t size() const { return size_; }
  bool is_open() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
  std::string folder_;      // of a record made by Create
  std::uint64_t size_ = 0;  // what it holds: what was there, and what was written
  std::int32_t error_ = 0;
  // False, keeping `error` as error().
  bool Failed(std::int32_t error) noexcept {
    error_ = error;
    return false;
  }
};

// The records of one folder, and its lock.
class FolderRecords {
 public:
  FolderRecords() = default;
  ~FolderRecords();
  FolderRecords(const FolderRecords&) = delete;
  FolderRecords& operator=(const FolderRecords&) = delete;

  // Opens the records kept in `state` (made where missing, mode 0700) for
  // the folder of `key`, and takes their lock, waiting for it if `wait`:
  // kTaken, kBusy where another holds the lock, or kFailed and the message
  // why not (a folder that is not the user's own, or cannot be made).
  // Without `lock`, only opens them.
  Locking Open(const std::string& state, const std::string& key, bool wait, bool lock = true);
  // The paths of the records of passes, oldest first; with a `key`, of
  // those kept under that key instead.
  std::vector<std::string> Passes(const std::string& key = {}) const;
  // The paths of the records of runs (IsRunRecordName) that this folder
  // keeps: where it was opened as the runs' folder (kRunsFolder), every
  // run's record, in the order of their names.
  std::vector<std::string> Runs() const;
  // The keys in the state folder that keep the records of a folder with the
  // serial of `identity` on another device (KeyOfSerialElsewhere). POSIX
  // numbers devices as they are attached and mounted, so that a drive
  // attached anew, or btrfs mounted again, may put a folder on a device of
  // another number; Windows keeps a volume's serial, and has none.
  std::vector<std::string> KeysElsewhere(const EntryIdentity& identity) const;
  // Moves the records of passes kept under `key` that `ours` takes for this
  // folder's (given the path of each) to this folder's, which holds none,
  // under that key's lock, and counts them in `moved`: all of them or, where
  // one cannot be moved, none. kTaken, kBusy where the lock is held, or
  // kFailed and why not.
  Locking TakeOver(const std::string& key, const std::function<bool(const std::string&)>& ours,
                   std::size_t& moved);
  // Opens the state folder `state` alone, making nothing, held to the rule
  // above.
  enum class StateResult { kOpened, kNone, kFailed };  // kNone: it is not there
  struct StateOpening {
    StateResult result = StateResult::kOpened;
    std::string problem;  // with kFailed, the message why
  };
  StateOpening OpenState(const std::string& state);
  // The keys of the folders whose records the state folder keeps.
  std::vector<std::string> Keys() const;
  // Deletes the record of a pass, `pass` (one of Passes()): "" or why not.
  std::string Forget(const std::string& pass);
  // Takes away the lock and the folder of the records once they hold no
  // record.
  void ForgetFolder();
  // The path for the record of a new pass, after every one there is.
  std::string NextPass() const;
  // Keeps what Open made: a record is kept there now. Without it, the lock
  // and the folders that Open made are taken away again at the end, so that
  // a run that recorded nothing leaves nothing behind.
  void Keep() { keep_ = true; }
  const std::string& folder() const { return folder_; }
  // The folder of the records kept under `key`.
  std::string FolderOf(const std::string& key) const { return state_ + kPathSeparator + key; }

 private:
  // Takes away the lock and the folders that Open made, where they hold
  // nothing else.
  void Unmake();
  // The paths of this folder's files (or with a `key`, that key's) whose
  // names `is` takes, in no order.
  std::vector<std::string> Named(const std::string& key, bool (*is)(std::string_view)) const;
  // Deletes the record `name` of this folder's: "" or why not.
  std::string DeletePass(const std::string& name);

  std::string state_, folder_;
  int lock_ = -1;
  int state_fd_ = -1, folder_fd_ = -1;  // POSIX: the two folders, held open
  std::vector<std::string> made_;       // the folders Open made, outermost first
  bool made_lock_ = false;
  bool keep_ = false;
};

// Reads the record at `path` whole into `bytes`: "" or the message why not.
// It must be a regular file of the user's own (above), and no larger than
// RecordSizeBound allows for the count its first entry lists (a run's
// record: kRunSizeBound).
std::string ReadRecordFile(const std::string& path, std::string& bytes);
