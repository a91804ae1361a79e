// The whole pass against its floor. For each N it fills two directories with
// the same N entries (tagged, clean and colliding names), runs nametidy in
// one and the baseline (directory read and renameat2 only, to the same new
// names) in the other, and prints wall time, entries per second, the ratio
// of the two and nametidy's peak resident memory.
//
//   pass_bench NAMETIDY BASELINE MEASURE DIR N...
//
// DIR should be on tmpfs (/dev/shm), so that the disk does not set the pace.
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "cleaning.h"

namespace fs = std::filesystem;

namespace {

constexpr int kRepeats = 5;  // the best of these is reported

// The k-th of the names the directories are filled with. In each group of
// five: two tagged, two clean, and one that cleans to the name of a clean one.
std::string EntryName(std::size_t k) {
  char name[96];
  const unsigned long group = k / 5;
  switch (k % 5) {
    case 0:
      std::snprintf(name, sizeof name, "%07lu_-_Artist_Name_-_Track_Title_Mix-dsp.mp3", group);
      break;
    case 1:
      std::snprintf(name, sizeof name, "Some_Artist-%07lu_Song_Title_Radio_Edit_bpm.mp3", group);
      break;
    case 2:
      std::snprintf(name, sizeof name, "Artist Name - %07lu - A Clean Song Title.flac", group);
      break;
    case 3: std::snprintf(name, sizeof name, "Track %07lu - Clean Title.mp3", group); break;
    default: std::snprintf(name, sizeof name, "Track_%07lu_-_Clean_Title-ego.mp3", group); break;
  }
  return name;
}

void Fill(const fs::path& dir, std::size_t n) {
  fs::remove_all(dir);
  fs::create_directories(dir);
  const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY);
  for (std::size_t k = 0; k < n; ++k) {
    const int file = openat(fd, EntryName(k).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (file < 0) std::exit(2);
    close(file);
  }
  close(fd);
}

// Writes the pairs file for the baseline: each entry in the order the
// directory lists it, with its cleaned name.
void WritePairs(const fs::path& dir, const fs::path& pairs) {
  std::ofstream out(pairs, std::ios::binary);
  DIR* stream = opendir(dir.c_str());
  while (const dirent* entry = readdir(stream)) {
    NameString name = MakeName(entry->d_name);
    CleanName(name);
    out << entry->d_name << '\0' << ViewName(name) << '\0';
  }
  closedir(stream);
}

struct Run {
  double seconds = 0;
  long peak_kib = 0;
  std::string out;  // what the program printed
};

// Runs `program` in `dir` through the `measure` launcher, which gives its
// wall time and peak resident set.
Run RunIn(const std::string& measure, const fs::path& dir, const std::string& program,
          const std::string& argument) {
  std::string command = "'" + measure + "' '" + dir.string() + "' '" + program + "'";
  if (!argument.empty()) command += " '" + argument + "'";
  FILE* pipe = popen(command.c_str(), "r");
  Run run;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe)) run.out += buffer;
  if (pclose(pipe) != 0) {
    std::fprintf(stderr, "%s failed in %s\n", program.c_str(), dir.c_str());
    std::exit(1);
  }
  // The launcher's line comes last.
  const std::size_t last = run.out.find_last_of('\n', run.out.size() - 2);
  const std::string measured = last == std::string::npos ? run.out : run.out.substr(last + 1);
  std::sscanf(measured.c_str(), "%lf %ld", &run.seconds, &run.peak_kib);
  run.out.resize(last == std::string::npos ? 0 : last + 1);
  return run;
}

std::set<std::string> Listing(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename());
  return names;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 6) {
    std::fprintf(stderr, "usage: pass_bench NAMETIDY BASELINE MEASURE DIR N...\n");
    return 2;
  }
  const std::string tool = fs::absolute(argv[1]);
  const std::string baseline = fs::absolute(argv[2]);
  const std::string measure = fs::absolute(argv[3]);
  const fs::path base = fs::absolute(argv[4]);
  std::printf("%10s %12s %14s %14s %8s %14s\n", "N", "nametidy_ms", "entries_per_s", "baseline_ms",
              "ratio", "peak_rss_kib");
  for (int i = 5; i < argc; ++i) {
    const std::size_t n = std::strtoull(argv[i], nullptr, 10);
    const fs::path tool_dir = base / "nametidy";
    const fs::path baseline_dir = base / "baseline";
    const fs::path pairs = base / "pairs";
    double tool_best = 1e300, baseline_best = 1e300;
    long peak = 0;
    for (int repeat = 0; repeat < kRepeats; ++repeat) {
      Fill(tool_dir, n);
      Fill(baseline_dir, n);
      WritePairs(baseline_dir, pairs);
      // Which runs first alternates, so that neither always meets the
      // caches the other left.
      Run tool_run, baseline_run;
      if (repeat % 2 == 0) {
        tool_run = RunIn(measure, tool_dir, tool, "");
        baseline_run = RunIn(measure, baseline_dir, baseline, pairs.string());
      } else {
        baseline_run = RunIn(measure, baseline_dir, baseline, pairs.string());
        tool_run = RunIn(measure, tool_dir, tool, "");
      }
      if (Listing(tool_dir) != Listing(baseline_dir)) {
        std::fprintf(stderr, "nametidy and the baseline left different names at N=%zu\n", n);
        return 1;
      }
      tool_best = std::min(tool_best, tool_run.seconds);
      baseline_best = std::min(baseline_best, std::strtod(baseline_run.out.c_str(), nullptr) / 1e9);
      peak = std::max(peak, tool_run.peak_kib);
    }
    std::printf("%10zu %12.2f %14.0f %14.2f %8.3f %14ld\n", n, tool_best * 1e3,
                static_cast<double>(n) / tool_best, baseline_best * 1e3, tool_best / baseline_best,
                peak);
    std::fflush(stdout);
  }
  fs::remove_all(base / "nametidy");
  fs::remove_all(base / "baseline");
  fs::remove(base / "pairs");
  return 0;
}
