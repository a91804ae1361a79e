// SPDX-License-Identifier: MIT
// nametidy-preview: prints what nametidy would do in the working directory,
// renaming nothing.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform.h"
#include "preview.h"

namespace {

constexpr const char* kHelp =
    "Usage: nametidy-preview [--help | --version]\n"
    "\n"
    "Shows what nametidy would do in the working directory, renaming nothing.\n"
    "In the order the directory lists them, it prints one line for each entry\n"
    "that nametidy would rename or keep:\n"
    "\n"
    "  old -> new               the entry would be renamed\n"
    "  kept: old (new exists)   the cleaned name is taken, so the entry stays\n"
    "\n"
    "then how many would be renamed, kept, or are already clean. It predicts\n"
    "one visit per entry, counting a name taken or freed by an earlier rename.\n"
    "\n"
    "Bytes that a terminal cannot show as they are (control bytes, invalid\n"
    "UTF-8, text-reordering controls) are escaped as in 'ls -b': \\n, \\ooo.\n"
    "On a terminal, the parts that nametidy would remove are highlighted,\n"
    "unless NO_COLOR is set and not empty.\n"
    "\n"
    "Unlike nametidy, it holds every name of the directory in memory, so its\n"
    "memory grows with the size of the directory.\n";

// Ends with one line on standard error.
[[noreturn]] void Fail(const std::string& message, int status) {
  std::fprintf(stderr, "nametidy-preview: %s\n", message.c_str());
  std::exit(status);
}

// The names of the working directory's entries in the order the search
// yields them, "." and ".." left out.
std::vector<std::string> ReadDirectory() {
  std::vector<std::string> names;
  DirectorySearch search;
  for (OpenSearch(search); SearchStatus == 0; FindNextEntry(search)) {
    const std::string_view name = ViewName(search.name);
    if (name != "." && name != "..") names.emplace_back(name);
  }
  const std::int32_t status = SearchStatus;
  CloseSearch(search);
  if (status != kNoMoreEntries)
    Fail(std::string("cannot read the working directory: ") + std::strerror(status), 1);
  return names;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) {
    const std::string_view argument = argv[1];
    if (argc == 2 && argument == "--help") {
      std::fputs(kHelp, stdout);
      return std::fflush(stdout) == 0 ? 0 : 1;
    }
    if (argc == 2 && argument == "--version") {
      std::puts("nametidy-preview " NAMETIDY_VERSION);
      return std::fflush(stdout) == 0 ? 0 : 1;
    }
    Fail("unknown argument '" + ShowName(argument) + "' (try --help)", 2);
  }

  const char* no_color = std::getenv("NO_COLOR");
  const bool colour = isatty(STDOUT_FILENO) && (no_color == nullptr || *no_color == '\0');
  std::size_t renamed = 0, kept = 0, clean = 0;
  for (const PreviewLine& line : PreviewPass(ReadDirectory())) {
    const std::vector<bool> removed =
        colour ? RemovedBytes(line.old_name, line.new_name) : std::vector<bool>{};
    switch (line.outcome) {
      case PreviewLine::Outcome::kRenamed:
        ++renamed;
        std::printf("%s -> %s\n", ShowName(line.old_name, removed).c_str(),
                    ShowName(line.new_name).c_str());
        break;
      case PreviewLine::Outcome::kKept:
        ++kept;
        std::printf("kept: %s (%s exists)\n", ShowName(line.old_name, removed).c_str(),
                    ShowName(line.new_name).c_str());
        break;
      case PreviewLine::Outcome::kClean: ++clean; break;
    }
  }
  std::printf("%zu would be renamed, %zu kept, %zu already clean\n", renamed, kept, clean);
  if (std::fflush(stdout) != 0 || std::ferror(stdout))
    Fail(std::string("cannot write the listing: ") + std::strerror(errno), 1);
  return 0;
}
