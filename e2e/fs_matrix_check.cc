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
// - the preview's promise kept: each entry where it said, an entry listed
//   again only where the preview said it might be (an `again` record), and
//   a kept entry kept, whether the directory folds case or not.
// Prints one line of counts; exits 1 if any check failed.
//
//   fs_matrix_check NAMETIDY PREVIEW LABEL DIR KIND COUNT
//
// KIND is `mixed` (tagged, clean, colliding, case-colliding, directories,
// links, hidden) or `songs` (song<i>-dsp-ego.mp3, which clean further if
// listed again).
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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
};

// The k-th group of entries of `kind`. Mixed: tagged, stacked both ways
// (the one way cleans further if listed again), clean, colliding, colliding
// but for case, a directory, a link, a hidden file.
std::vector<Entry> Group(const std::string& kind, unsigned k) {
  char n[16];
  std::snprintf(n, sizeof n, "%05u", k);
  const std::string id = n;
  if (kind == "songs") return {{"song" + id + "-dsp-ego.mp3", Kind::kFile}};
  return {
      {"song" + id + "-dsp-ego.mp3", Kind::kFile},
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
  std::string again;  // where a second visit would take it, if anywhere
};

// The records of nametidy-preview --null output.
std::map<std::string, Promise> Promises(const std::string& out) {
  std::map<std::string, Promise> promises;
  std::string last;  // the original of the last rename record
  for (const Record& record : NulRecords(out)) {
    if (record.kind == "again") {
      promises[last].again = record.to;
      continue;
    }
    last = record.from;
    promises[last] = {record.kind == "rename", record.to, ""};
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

  std::set<std::string> originals;
  unsigned links_refused = 0;
  for (unsigned k = 0; k < count / group_size; ++k)
    for (const Entry& entry : Group(kind, k)) {
      if (Make(dir, entry))
        originals.insert(entry.name);
      else
        ++links_refused;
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
  unsigned broken_promises = 0, agains = 0;
  for (const auto& [origin, promise] : promises)
    if (!promise.again.empty()) ++agains;
  // Whether the preview promised what became of `origin`, now `name`.
  const auto check_promise = [&](const std::string& origin, const std::string& name) {
    const auto found = promises.find(origin);
    const bool kept_promised = found == promises.end() || !found->second.renamed;
    const bool as_promised = name == origin ? kept_promised
                                            : !kept_promised && (name == found->second.to ||
                                                                 name == found->second.again);
    if (!as_promised) {
      std::fprintf(stderr, "%s: the preview did not foresee %s becoming %s\n", label.c_str(),
                   origin.c_str(), name.c_str());
      ++broken_promises;
    }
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
      "%-20s entries %zu, renamed %u, kept %u, second visits %u (preview: %u may), lost %u, "
      "doubled %u, preview wrong %u%s\n",
      label.c_str(), originals.size(), renamed, kept, second_visits, agains, lost, doubled,
      broken_promises, links_refused ? " (no symbolic links here)" : "");
  const bool fine = exited_zero && printed.empty() && lost == 0 && doubled == 0 && strangers == 0 &&
                    wrong_names == 0 && preview_fine && broken_promises == 0;
  return fine ? 0 : 1;
}
