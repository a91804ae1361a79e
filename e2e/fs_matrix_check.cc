// SPDX-License-Identifier: MIT
// One row of the file-system matrix: fills a directory on the file system
// under test with entries, each of which carries its original name (a file
// in its contents, a directory in a file inside it, a symbolic link in its
// target), runs nametidy-preview --null and then nametidy there once, and
// checks what they did:
// - nothing printed by the pass, exit status 0;
// - every original entry there exactly once, and nothing else;
// - every final name the original cleaned once or more (an entry listed
//   again after its rename is cleaned again), or the original itself (its
//   cleaned name was taken);
// - the preview's promise kept: each entry where its line said, whether the
//   directory folds case or not, or else the line warned of it: a chain of
//   `again` records that holds the final name, or a `doubt` record;
// - no line warned but those that share a name with a further visit (the
//   bound: warning every line fails).
// Prints one line of counts; exits 1 if any check failed.
//
//   fs_matrix_check NAMETIDY PREVIEW LABEL DIR KIND COUNT
//
// KIND is `mixed` (tagged, clean, colliding, case-colliding, directories,
// links, hidden), `songs` (song<i>-dsp-ego.mp3, which clean further if
// listed again) or `stacks` (stacks out of table order and the names that
// collide with the names their further visits take and leave).
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "cleaning.h"
#include "nul_fields.h"
#include "scratch_dir.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kOriginFile = "origin";   // inside each directory
constexpr const char* kLinkPrefix = "origin:";  // of each symbolic link's target

enum class Kind { kFile, kDirectory, kLink };

struct Entry {
  std::string name;
  Kind kind;
  // Whether its line may carry a warning: it shares a name with what a
  // further visit of a renamed entry may take or leave.
  bool may_warn = false;
};

// The k-th group of entries of `kind`. Mixed: tagged, stacked both ways
// (the one way cleans further if listed again), clean, colliding, colliding
// but for case, a directory, a link, a hidden file. Stacks: a stack out of
// table order, cleaned three times, whose names two others want; another
// cleaned twice, whose first new name a third entry wants; and beside them
// renames that no order can change.
std::vector<Entry> Group(const std::string& kind, unsigned k) {
  char n[16];
  std::snprintf(n, sizeof n, "%05u", k);
  const std::string id = n;
  if (kind == "songs") return {{"song" + id + "-dsp-ego.mp3", Kind::kFile, true}};
  if (kind == "stacks")
    return {
        {"s" + id + "_-_song-bmi-cmg-bpm.MP3", Kind::kFile, true},
        {"s" + id + "_-_song.MP3", Kind::kFile, true},
        {"s" + id + " - song-bmi-ego.MP3", Kind::kFile, true},
        {"t" + id + "_track-dsp-ego.MP3", Kind::kFile, true},
        {"t" + id + "_track.MP3", Kind::kFile, true},
        {"t" + id + " track-dsp-cms.MP3", Kind::kFile, true},
        {"c" + id + " clean.mp3", Kind::kFile},
        {"u" + id + "_plain-dsp.mp3", Kind::kFile},
        {"d" + id + "-ego-dsp.mp3", Kind::kFile},
        {"d" + id + "-1999-sour.mp3", Kind::kFile},
    };
  return {
      {"song" + id + "-dsp-ego.mp3", Kind::kFile, true},
      {"Track_" + id + "_-_Title-dsp.mp3", Kind::kFile},
      {"Clean Name " + id + ".flac", Kind::kFile},
      {"dup" + id + "-dsp.mp3", Kind::kFile},
      {"dup" + id + ".mp3", Kind::kFile},
      {"Album_" + id + "-ego.d", Kind::kDirectory},
      {"link_" + id + "-cms.lnk", Kind::kLink},
      {".hidden_" + id + "_bpm.mp3", Kind::kFile},
      {"x" + id + "-ego-dsp.mp3", Kind::kFile},
      {"Mixed_" + id + "-1999-sour.ogg", Kind::kFile},
      {"Case" + id + "-dsp.mp3", Kind::kFile},
      {"CASE" + id + ".MP3", Kind::kFile},
  };
}

// Runs `program` (with `argument`, if any) in `dir`, its output to `out`;
// returns its wait status.
int Run(const std::string& program, const char* argument, const fs::path& dir,
        const std::string& out) {
  const pid_t child = fork();
  if (child == 0) {
    const int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0 || chdir(dir.c_str()) != 0) _exit(126);
    dup2(fd, STDOUT_FILENO);
    dup2(fd, STDERR_FILENO);
    execl(program.c_str(), program.c_str(), argument, nullptr);
    _exit(127);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return status;
}

// What the preview promised of one entry, by its original name.
struct Promise {
  bool renamed = false;  // else kept
  std::string to;
  std::vector<std::string> again;  // where further visits may take it, step by step
  bool doubt = false;              // another entry's further visit may change it
  bool warned() const { return !again.empty() || doubt; }
};

// The records of nametidy-preview --null output.
std::map<std::string, Promise> Promises(const std::string& out) {
  std::map<std::string, Promise> promises;
  std::string last;  // the original of the last rename or kept record
  for (const Record& record : NulRecords(out)) {
    if (record.kind == "again") {
      promises[last].again.push_back(record.to);
    } else if (record.kind == "doubt") {
      promises[record.from].doubt = true;
    } else {
      last = record.from;
      promises[last] = {record.kind == "rename", record.to, {}, false};
    }
  }
  return promises;
}

std::string Clean(const std::string& name) {
  NameString working = MakeName(name);
  CleanName(working);
  return std::string(ViewName(working));
}

// Makes `entry` in `dir`; false if this file system cannot hold its kind.
bool Make(const fs::path& dir, const Entry& entry) {
  const fs::path path = dir / entry.name;
  switch (entry.kind) {
    case Kind::kFile: std::ofstream(path, std::ios::binary) << entry.name; break;
    case Kind::kDirectory:
      fs::create_directory(path);
      std::ofstream(path / kOriginFile, std::ios::binary) << entry.name;
      break;
    case Kind::kLink:
      if (symlink((kLinkPrefix + entry.name).c_str(), path.c_str()) != 0) return false;
      break;
  }
  return true;
}

// The original name that the entry `name` of `dir` carries, or "" if none.
std::string Origin(const fs::path& dir, const std::string& name) {
  const fs::path path = dir / name;
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return "";
  if (S_ISLNK(st.st_mode)) {
    const std::string target = fs::read_symlink(path).string();
    return target.starts_with(kLinkPrefix) ? target.substr(std::strlen(kLinkPrefix)) : "";
  }
  if (S_ISDIR(st.st_mode)) return FileContents(path / kOriginFile);
  return FileContents(path);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 7) {
    std::fprintf(stderr, "usage: fs_matrix_check NAMETIDY PREVIEW LABEL DIR KIND COUNT\n");
    return 2;
  }
  const std::string tool = fs::absolute(argv[1]);
  const std::string preview = fs::absolute(argv[2]);
  const std::string label = argv[3];
  const fs::path dir = argv[4];
  const std::string kind = argv[5];
  const std::size_t count = std::strtoul(argv[6], nullptr, 10);
  const std::size_t group_size = Group(kind, 0).size();

  std::set<std::string> originals, may_warn;
  unsigned links_refused = 0;
  for (unsigned k = 0; k < count / group_size; ++k)
    for (const Entry& entry : Group(kind, k)) {
      if (Make(dir, entry))
        originals.insert(entry.name);
      else
        ++links_refused;
      if (entry.may_warn) may_warn.insert(entry.name);
    }

  // The preview's promise, then the pass, with their output caught beside
  // the directory.
  const ScratchDir scratch("nametidy-fs-matrix");
  const std::string promised_file = (scratch.path() / "promised").string();
  const std::string out = (scratch.path() / "out").string();
  const int preview_status = Run(preview, "--null", dir, promised_file);
  const std::map<std::string, Promise> promises = Promises(FileContents(promised_file));
  const int status = Run(tool, nullptr, dir, out);
  const std::string printed = FileContents(out);

  std::map<std::string, unsigned> seen;  // original -> times found
  unsigned renamed = 0, kept = 0, second_visits = 0, strangers = 0, wrong_names = 0;
  // Every outcome that differs from its line's promise must be warned on
  // that line: by a chain that holds the final name, or by a doubt. And
  // only the lines that share a name with a chain may be warned at all.
  unsigned broken_promises = 0, warned = 0, differ = 0, differ_warned = 0, overwarned = 0;
  for (const auto& [origin, promise] : promises) {
    if (!promise.warned()) continue;
    ++warned;
    if (!may_warn.contains(origin)) {
      std::fprintf(stderr, "%s: the preview warned %s, which no order can change\n", label.c_str(),
                   origin.c_str());
      ++overwarned;
    }
  }
  // Whether the preview promised what became of `origin`, now `name`.
  const auto check_promise = [&](const std::string& origin, const std::string& name) {
    const auto found = promises.find(origin);
    if (found == promises.end()) {  // clean
      if (name != origin) ++broken_promises;
      return;
    }
    const Promise& promise = found->second;
    if (name == (promise.renamed ? promise.to : origin)) return;
    ++differ;
    const bool foreseen = promise.doubt || std::find(promise.again.begin(), promise.again.end(),
                                                     name) != promise.again.end();
    if (foreseen) {
      ++differ_warned;
      return;
    }
    std::fprintf(stderr, "%s: the preview did not foresee %s becoming %s\n", label.c_str(),
                 origin.c_str(), name.c_str());
    ++broken_promises;
  };
  for (const fs::directory_entry& found : fs::directory_iterator(dir)) {
    const std::string name = found.path().filename().string();
    const std::string origin = Origin(dir, name);
    if (!originals.contains(origin)) {
      std::fprintf(stderr, "%s: an entry of no origin: %s\n", label.c_str(), name.c_str());
      ++strangers;
      continue;
    }
    ++seen[origin];
    check_promise(origin, name);
    if (name == origin) {
      if (Clean(origin) != origin) ++kept;
      continue;
    }
    // The original cleaned once, or more often.
    bool valid = false;
    unsigned visits = 0;
    for (std::string cleaned = origin, next = Clean(origin); next != cleaned;
         cleaned = next, next = Clean(next)) {
      ++visits;
      if (next == name) {
        valid = true;
        break;
      }
    }
    if (!valid) {
      std::fprintf(stderr, "%s: %s became %s\n", label.c_str(), origin.c_str(), name.c_str());
      ++wrong_names;
    }
    ++renamed;
    if (visits > 1) ++second_visits;
  }
  unsigned lost = 0, doubled = 0;
  for (const std::string& origin : originals) {
    const unsigned times = seen.contains(origin) ? seen[origin] : 0;
    if (times == 0) {
      std::fprintf(stderr, "%s: lost %s\n", label.c_str(), origin.c_str());
      ++lost;
    }
    if (times > 1) ++doubled;
  }
  const bool exited_zero = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  if (!exited_zero) std::fprintf(stderr, "%s: nametidy did not exit 0\n", label.c_str());
  if (!printed.empty())
    std::fprintf(stderr, "%s: nametidy printed: %s\n", label.c_str(), printed.c_str());
  const bool preview_fine = WIFEXITED(preview_status) && WEXITSTATUS(preview_status) == 0;
  if (!preview_fine) std::fprintf(stderr, "%s: nametidy-preview failed\n", label.c_str());
  std::printf(
      "%-20s entries %zu, renamed %u, kept %u, second visits %u, lost %u, doubled %u; outcomes "
      "that differ from the preview %u, warned %u; lines warned %u (at most %zu); preview wrong "
      "%u%s\n",
      label.c_str(), originals.size(), renamed, kept, second_visits, lost, doubled, differ,
      differ_warned, warned, may_warn.size(), broken_promises + overwarned,
      links_refused ? " (no symbolic links here)" : "");
  const bool fine = exited_zero && printed.empty() && lost == 0 && doubled == 0 && strangers == 0 &&
                    wrong_names == 0 && preview_fine && broken_promises == 0 && overwarned == 0;
  return fine ? 0 : 1;
}
