// SPDX-License-Identifier: MIT
// The whole pass against its floors, all measured in the same run. For each
// N and each share of names that need a rename (0%, 5%, 70%), it fills a
// directory with the same N entries before each run of each of:
//
//   nametidy         the tool
//   baseline skip    a minimal pass that renames only the names that change
//   baseline every   a minimal pass that asks for a rename for every entry
//   baseline list    a bare listing of the directory
//   tidy.py, tidy.pl the same pass as a short Python and a Perl script, where
//                    the build found the interpreters
//   baseline record  the least a pass recorded as nametidy-here records it
//                    costs: the skip pass with a write and a statx a rename
//   preview          nametidy-preview --quiet, which lists and works out
//                    what nametidy-here shows before it asks
//   nametidy-here    --yes: the preview, the listing again, and the same pass
//                    with every rename recorded (the record on DIR too); its
//                    lines are written to /dev/null
//
// nametidy runs the pass's loop with no observer, compiled away; the ratio
// /here is what the record and the preview add to it. Since nametidy-here
// is a preview and a recorded pass, `here/floor` sets it against the two
// floors it is made of: its time over that of baseline record and preview
// together.
//
// All are whole programs started by the same launcher, so the times compare
// like with like. It prints the best wall time of kRepeats for each,
// nametidy's entries per second, its ratios to the others and its peak
// resident memory, and checks that every pass left the same names.
//
// Then, for each N and share, nametidy-here --undo --yes on a fresh copy
// that nametidy-here --yes has just tidied: the best wall time of that
// pass and of its undo, the undo's entries per second (N over its time),
// its peak resident memory, and its time over the pass's (undo/here); it
// checks that the pass renamed and that the undo left every first name.
// The undo's lines, as the pass's, are written to /dev/null.
//
// Then, for each N, nametidy-preview on the 70% directory: its time and
// peak memory, since unlike the pass it holds every name, with --quiet and
// with its listing written (to /dev/null), beside `ls -U
// --quoting-style=shell-escape`, which lists the same names quoted the same
// way; and where PREVIEW_BEFORE names another build of nametidy-preview
// (an older one, say), the same for it, in the same run. Last, the size of
// nametidy-here's record: bytes per rename, in all and beside the names.
//
// Then, where TREE lists trees (FOLDERSxFILES, comma-separated: the rows
// of the notes are 1000x20,10000x10,100000x1), for each a library of that
// many folders (in artists' folders of albums) of that many files, 70% of
// the names and every folder's to rename, filled afresh before each of
// three commands, each timed kRepeats times with its peak memory, in one
// run: nametidy-here -r --yes, the recorded per-folder recipe (find -exec
// nametidy-here --yes, a process a folder) and the plain per-folder recipe
// (find -exec nametidy); and their times over the run's. It checks that
// all three left the same tree. TREE_REPEATS sets how many times each runs;
// TREE_SKIP names one to leave out.
//
// With PREVIEW_ONLY set, only the previews are measured. HERE may be
// another build of nametidy-here (an older one, say): the record it leaves
// is read as whatever version it is.
//
//   [PREVIEW_BEFORE=PROGRAM] [PREVIEW_ONLY=1]
//     pass_bench NAMETIDY PREVIEW HERE BASELINE MEASURE DIR N...
//
// DIR should be on tmpfs (/dev/shm), so that the disk does not set the pace.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "record.h"
#include "state_files.h"

namespace fs = std::filesystem;

namespace {

constexpr int kRepeats = 5;
constexpr int kTreeRepeats = 3;  // the best of these is reported
constexpr std::array kSharesPercent = {0, 5, 70};

// The k-th of the names a directory is filled with: of every 100, the first
// `share` need a rename (tagged, or with underscores), the rest are clean.
std::string EntryName(std::size_t k, int share) {
  char name[96];
  const unsigned long id = k;
  if (static_cast<int>(k % 100) >= share)
    std::snprintf(name, sizeof name, "Artist Name - %07lu - A Clean Song Title.flac", id);
  else if (k % 2 == 0)
    std::snprintf(name, sizeof name, "%07lu_-_Artist_Name_-_Track_Title_Mix-dsp.mp3", id);
  else
    std::snprintf(name, sizeof name, "Some_Artist-%07lu_Song_Title_Radio_Edit_bpm.mp3", id);
  return name;
}

void Fill(const fs::path& dir, std::size_t n, int share) {
  fs::remove_all(dir);
  fs::create_directories(dir);
  const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY);
  for (std::size_t k = 0; k < n; ++k) {
    const int file = openat(fd, EntryName(k, share).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (file < 0) std::exit(2);
    close(file);
  }
  close(fd);
}

struct Run {
  double seconds = 0;
  long peak_kib = 0;
};

// Runs `program` in `dir` through the `measure` launcher, which prints its
// wall time (fork to exit) and peak resident set; with `quiet_output`, its
// standard output goes to /dev/null, through a shell that execs it.
// `text` quoted for popen's shell.
std::string Quoted(std::string_view text) {
  std::string quoted = "'";
  for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

Run RunIn(const std::string& measure, const fs::path& dir, const std::string& program,
          const std::vector<std::string>& arguments, bool quiet_output = false) {
  std::string command = Quoted(measure) + " " + Quoted(dir.string()) + " ";
  if (quiet_output) command += "/bin/sh -c 'exec \"$0\" \"$@\" >/dev/null' ";
  command += Quoted(program);
  for (const std::string& argument : arguments)
    if (!argument.empty()) command.append(" ").append(Quoted(argument));
  FILE* pipe = popen(command.c_str(), "r");
  std::string out;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
  if (pclose(pipe) != 0) {
    std::fprintf(stderr, "%s failed in %s\n", program.c_str(), dir.c_str());
    std::exit(1);
  }
  // The launcher's line comes last, after what the program printed.
  const std::size_t last = out.rfind('\n', out.size() >= 2 ? out.size() - 2 : 0);
  Run run;
  std::sscanf(out.c_str() + (last == std::string::npos ? 0 : last + 1), "%lf %ld", &run.seconds,
              &run.peak_kib);
  return run;
}

// A library of `folders` album folders in about sqrt(folders) artists'
// folders, each album of `files` files named as Fill names them.
void FillTree(const fs::path& top, std::size_t folders, std::size_t files) {
  fs::remove_all(top);
  fs::create_directories(top);
  std::size_t artists = 1;
  while (artists * artists < folders) ++artists;
  char name[64];
  for (std::size_t album = 0; album < folders; ++album) {
    std::snprintf(name, sizeof name, "Artist_%04zu-dsp", album % artists);
    const fs::path artist = top / name;
    std::snprintf(name, sizeof name, "Album_Title_%06zu", album);
    const fs::path at = artist / name;
    fs::create_directories(at);
    const int fd = open(at.c_str(), O_RDONLY | O_DIRECTORY);
    for (std::size_t k = 0; k < files; ++k) {
      const int file =
          openat(fd, EntryName(album * files + k, 70).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
      if (file < 0) std::exit(2);
      close(file);
    }
    close(fd);
  }
}

// Every path under `top`, sorted.
std::set<std::string> TreeListing(const fs::path& top) {
  std::set<std::string> paths;
  for (const auto& entry : fs::recursive_directory_iterator(top))
    paths.insert(fs::relative(entry.path(), top).string());
  return paths;
}

std::set<std::string> Listing(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename());
  return names;
}

// One program of the comparison.
struct Contender {
  const char* label;
  std::string program;
  std::vector<std::string> arguments;
  bool renames;  // what it leaves is compared with the others
  // Its output goes to /dev/null, as a pipe that is read slower than it
  // is written would set its pace.
  bool quiet_output = false;
  double best = 1e300;
  long peak_kib = 0;
};

// The rows of the trees that TREE lists: false where the three commands
// left different trees.
bool TreeRows(const std::string& measure, const std::string& tool, const std::string& here,
              const fs::path& base, const fs::path& state) {
  const char* trees = std::getenv("TREE");
  if (trees == nullptr || *trees == '\0') return true;
  // TREE_REPEATS: fewer runs of each command, for the largest trees.
  const char* repeats_text = std::getenv("TREE_REPEATS");
  const int repeats =
      repeats_text && std::atoi(repeats_text) > 0 ? std::atoi(repeats_text) : kTreeRepeats;
  std::printf("\nA tree, 70%% of the names and every folder's to rename (best of %d):\n", repeats);
  std::printf("%8s %6s %10s %12s %12s %12s %12s %12s %10s %10s\n", "folders", "files", "run_ms",
              "run_peak_kib", "recorded_ms", "rec_peak_kib", "plain_ms", "plain_peak_kib",
              "recorded/run", "plain/run");
  const fs::path top = base / "tree";
  const std::string find = "find . -depth -type d ! -path '*/.*' -exec ";
  for (const char* at = trees; *at != '\0';) {
    char* end = nullptr;
    const std::size_t folders = std::strtoull(at, &end, 10);
    if (*end != 'x') return false;
    const std::size_t files = std::strtoull(end + 1, &end, 10);
    at = *end == ',' ? end + 1 : end;
    Contender commands[] = {
        {"run", here, {"-r", "--yes"}, true, true},
        {"recorded", "/bin/sh", {"-c", find + "'" + here + "' --yes {} \\; >/dev/null"}, true},
        {"plain",
         "/bin/sh",
         {"-c", find + "sh -c 'cd \"$1\" && \"$0\"' '" + tool + "' {} \\;"},
         true},
    };
    std::set<std::string> expected;
    for (int repeat = 0; repeat < repeats; ++repeat)
      for (Contender& command : commands) {
        // TREE_SKIP: a command left out (its figures then 0), where it
        // would take hours: the recorded recipe on 100,000 folders, whose
        // every process lists a state folder of that many keys.
        if (const char* skip = std::getenv("TREE_SKIP"); skip && command.label == std::string(skip))
          continue;
        FillTree(top, folders, files);
        const Run run =
            RunIn(measure, top, command.program, command.arguments, command.quiet_output);
        command.best = std::min(command.best, run.seconds);
        command.peak_kib = std::max(command.peak_kib, run.peak_kib);
        fs::remove_all(state);
        std::set<std::string> left = TreeListing(top);
        if (expected.empty()) {
          expected = std::move(left);
        } else if (left != expected) {
          std::fprintf(stderr, "%s left another tree at %zu folders of %zu files\n", command.label,
                       folders, files);
          return false;
        }
      }
    fs::remove_all(top);
    // A command left out shows as "-".
    const auto figure = [](double value, const char* format) {
      char text[32] = "-";
      if (value < 1e299) std::snprintf(text, sizeof text, format, value);
      return std::string(text);
    };
    std::printf("%8zu %6zu %10s %12ld %12s %12ld %12s %12ld %10s %10s\n", folders, files,
                figure(commands[0].best * 1e3, "%.1f").c_str(), commands[0].peak_kib,
                figure(commands[1].best * 1e3, "%.1f").c_str(), commands[1].peak_kib,
                figure(commands[2].best * 1e3, "%.1f").c_str(), commands[2].peak_kib,
                figure(commands[1].best / commands[0].best, "%.2f").c_str(),
                figure(commands[2].best / commands[0].best, "%.2f").c_str());
    std::fflush(stdout);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 8) {
    std::fprintf(stderr, "usage: pass_bench NAMETIDY PREVIEW HERE BASELINE MEASURE DIR N...\n");
    return 2;
  }
  const std::string tool = fs::absolute(argv[1]);
  const std::string preview = fs::absolute(argv[2]);
  const std::string here = fs::absolute(argv[3]);
  const std::string baseline = fs::absolute(argv[4]);
  const std::string measure = fs::absolute(argv[5]);
  const fs::path base = fs::absolute(argv[6]);
  const std::vector<std::size_t> sizes = [&] {
    std::vector<std::size_t> ns;
    for (int i = 7; i < argc; ++i) ns.push_back(std::strtoull(argv[i], nullptr, 10));
    return ns;
  }();
  // nametidy-here's records, on the same file system as the entries.
  const fs::path state = base / "state";
  setenv("XDG_STATE_HOME", state.c_str(), 1);
  const std::string record_floor = (base / "record-floor").string();
  std::vector<Contender> kinds = {
      {"nametidy", tool, {}, true},
      {"skip", baseline, {"skip"}, true},
      {"every", baseline, {"every"}, true},
      {"list", baseline, {"list"}, false},
  };
  if (*PYTHON) kinds.push_back({"python", PYTHON, {PYTHON_PASS}, true});
  if (*PERL) kinds.push_back({"perl", PERL, {PERL_PASS}, true});
  kinds.push_back({"record", baseline, {"record", record_floor}, true});
  kinds.push_back({"preview", preview, {"--quiet"}, false});
  kinds.push_back({"here", here, {"--yes"}, true, true});
  const auto index_of = [&](std::string_view label) {
    std::size_t k = 0;
    while (kinds[k].label != label) ++k;
    return k;
  };
  const std::size_t record_k = index_of("record"), preview_k = index_of("preview"),
                    here_k = index_of("here");

  std::printf("%9s %6s %12s %14s %12s", "N", "share", "nametidy_ms", "entries_per_s",
              "peak_rss_kib");
  char head[32];
  for (std::size_t k = 1; k < kinds.size(); ++k) {
    std::snprintf(head, sizeof head, "%s_ms", kinds[k].label);
    std::printf(" %9s", head);
  }
  for (std::size_t k = 1; k < kinds.size(); ++k) {
    std::snprintf(head, sizeof head, "/%s", kinds[k].label);
    std::printf(" %8s", head);
  }
  std::printf(" %10s\n", "here/floor");
  const char* preview_only = std::getenv("PREVIEW_ONLY");
  for (const std::size_t n : preview_only&&* preview_only ? std::vector<std::size_t>{} : sizes) {
    for (const int share : kSharesPercent) {
      std::vector<Contender> contenders = kinds;
      // One directory at a time, filled afresh for each run: at 1M entries
      // a tmpfs has inodes for little more.
      const fs::path dir = base / "entries";
      std::set<std::string> expected;  // what the first pass left
      for (int repeat = 0; repeat < kRepeats; ++repeat) {
        // The order turns each time, so that none always meets the caches
        // another left.
        for (std::size_t k = 0; k < contenders.size(); ++k) {
          Contender& contender = contenders[(k + repeat) % contenders.size()];
          Fill(dir, n, share);
          const Run run =
              RunIn(measure, dir, contender.program, contender.arguments, contender.quiet_output);
          contender.best = std::min(contender.best, run.seconds);
          contender.peak_kib = std::max(contender.peak_kib, run.peak_kib);
          fs::remove_all(state);
          if (!contender.renames) continue;
          std::set<std::string> left = Listing(dir);
          if (expected.empty())
            expected = std::move(left);
          else if (left != expected) {
            std::fprintf(stderr, "the passes left different names at N=%zu, share %d%%\n", n,
                         share);
            return 1;
          }
        }
      }
      fs::remove_all(dir);
      const double tool_s = contenders[0].best;
      std::printf("%9zu %5d%% %12.2f %14.0f %12ld", n, share, tool_s * 1e3,
                  static_cast<double>(n) / tool_s, contenders[0].peak_kib);
      for (std::size_t k = 1; k < contenders.size(); ++k)
        std::printf(" %9.2f", contenders[k].best * 1e3);
      for (std::size_t k = 1; k < contenders.size(); ++k)
        std::printf(" %8.3f", tool_s / contenders[k].best);
      std::printf(" %10.3f\n", contenders[here_k].best /
                                   (contenders[record_k].best + contenders[preview_k].best));
      std::fflush(stdout);
    }
  }

  // The undo, of what the pass left: each repeat fills a fresh copy,
  // tidies it, and times the undo of that.
  std::printf("\nnametidy-here --undo --yes, after nametidy-here --yes on the same entries:\n");
  std::printf("%9s %6s %10s %10s %14s %12s %10s\n", "N", "share", "here_ms", "undo_ms",
              "entries_per_s", "peak_rss_kib", "undo/here");
  const std::vector<std::size_t> undo_sizes =
      preview_only && *preview_only ? std::vector<std::size_t>{} : sizes;
  for (const std::size_t n : undo_sizes) {
    for (const int share : kSharesPercent) {
      const fs::path dir = base / "entries";
      double pass_best = 1e300, undo_best = 1e300;
      long undo_peak = 0;
      for (int repeat = 0; repeat < kRepeats; ++repeat) {
        Fill(dir, n, share);
        const std::set<std::string> first_names = Listing(dir);
        pass_best = std::min(pass_best, RunIn(measure, dir, here, {"--yes"}, true).seconds);
        if (share > 0 && Listing(dir) == first_names) {
          std::fprintf(stderr, "nametidy-here --yes renamed nothing at N=%zu, share %d%%\n", n,
                       share);
          return 1;
        }
        const Run undo = RunIn(measure, dir, here, {"--undo", "--yes"}, true);
        undo_best = std::min(undo_best, undo.seconds);
        undo_peak = std::max(undo_peak, undo.peak_kib);
        fs::remove_all(state);
        if (Listing(dir) != first_names) {
          std::fprintf(stderr, "the undo did not restore every first name at N=%zu, share %d%%\n",
                       n, share);
          return 1;
        }
      }
      fs::remove_all(dir);
      std::printf("%9zu %5d%% %10.2f %10.2f %14.0f %12ld %10.3f\n", n, share, pass_best * 1e3,
                  undo_best * 1e3, static_cast<double>(n) / undo_best, undo_peak,
                  undo_best / pass_best);
      std::fflush(stdout);
    }
  }

  // The previews to compare: this one, and another build where asked.
  struct Preview {
    const char* label;
    std::string program;
  };
  std::vector<Preview> previews = {{"preview", preview}};
  if (const char* before = std::getenv("PREVIEW_BEFORE"); before && *before)
    previews.push_back({"before", fs::absolute(before)});
  std::printf(
      "\nnametidy-preview, 70%% of the names to rename; ls -U --quoting-style=shell-escape:\n");
  std::printf("%-8s %9s %12s %12s %9s %8s %12s %16s\n", "program", "N", "quiet_ms", "listing_ms",
              "ls_ms", "/ls", "peak_rss_kib", "bytes_per_entry");
  const fs::path dir = base / "entries";
  for (const std::size_t n : sizes) {
    Fill(dir, n, 70);
    std::vector<double> quiet(previews.size(), 1e300), listing(previews.size(), 1e300);
    std::vector<long> peak(previews.size(), 0);
    double ls = 1e300;
    for (int repeat = 0; repeat < kRepeats; ++repeat) {
      // Turn by turn, so that each meets the same caches.
      for (std::size_t k = 0; k < previews.size(); ++k) {
        const Run run = RunIn(measure, dir, previews[k].program, {"--quiet"});
        quiet[k] = std::min(quiet[k], run.seconds);
        peak[k] = std::max(peak[k], run.peak_kib);
        const Run listed = RunIn(measure, dir, previews[k].program, {}, true);
        listing[k] = std::min(listing[k], listed.seconds);
        peak[k] = std::max(peak[k], listed.peak_kib);
      }
      ls = std::min(
          ls, RunIn(measure, dir, "/bin/ls", {"-U", "--quoting-style=shell-escape"}, true).seconds);
    }
    for (std::size_t k = 0; k < previews.size(); ++k)
      std::printf("%-8s %9zu %12.2f %12.2f %9.2f %8.3f %12ld %16.1f\n", previews[k].label, n,
                  quiet[k] * 1e3, listing[k] * 1e3, ls * 1e3, listing[k] / ls, peak[k],
                  static_cast<double>(peak[k]) * 1024 / static_cast<double>(n));
    std::fflush(stdout);
  }

  std::printf("\nnametidy-here's record, 70%% of the names to rename:\n");
  std::printf("%9s %9s %14s %18s %22s\n", "N", "renames", "record_bytes", "bytes_per_rename",
              "beside_names_per_rename");
  for (const std::size_t n : sizes) {
    Fill(dir, n, 70);
    RunIn(measure, dir, here, {"--yes"}, true);
    std::string bytes;
    for (const auto& entry : fs::recursive_directory_iterator(state))
      if (entry.path().extension() == ".pass") ReadRecordFile(entry.path().string(), bytes);
    fs::remove_all(state);
    const RecordReading reading = ReadRecord(bytes);
    if (reading.problem != RecordProblem::kNone || !reading.pass.finished) {
      std::fprintf(stderr, "nametidy-here left no whole record at N=%zu\n", n);
      return 1;
    }
    // What a pass costs whatever its renames: the preamble, the first
    // entry with the folder's path, the last. A record of version 1 (an
    // older nametidy-here's) has no file system's number nor generation's
    // flag in its first.
    EntryBuffer fixed;
    fixed.Begin(0, 0, true, reading.pass.folder, reading.pass.marks, reading.pass.path);
    fixed.End(0, 0, 0, 0);
    const std::size_t fixed_size =
        fixed.bytes().size() - (reading.pass.has_marks ? 0 : sizeof(std::uint64_t) + 1);
    const double renames = static_cast<double>(reading.pass.renames.size());
    double names = 0;
    for (const RecordedRename& rename : reading.pass.renames)
      names += static_cast<double>(rename.old_name.size() + rename.new_name.size());
    const double per_rename =
        static_cast<double>(bytes.size() - kRecordPreambleSize - fixed_size) / renames;
    std::printf("%9zu %9.0f %14zu %18.1f %22.1f\n", n, renames, bytes.size(), per_rename,
                per_rename - names / renames);
    std::fflush(stdout);
  }
  fs::remove_all(dir);
  return TreeRows(measure, tool, here, base, state) ? 0 : 1;
}
