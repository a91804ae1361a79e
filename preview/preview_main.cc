// SPDX-License-Identifier: MIT
// nametidy-preview: prints what nametidy would do in a directory, renaming
// nothing.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "preview.h"
#include "preview_platform.h"
#include "quoting.h"

namespace {

constexpr const char* kHelp =
    "Usage: nametidy-preview [--null] [--check] [--quiet] [DIR]\n"
    "       nametidy-preview --help | --version\n"
    "\n"
    "Shows what nametidy would do in DIR (the working directory if none is\n"
    "given), renaming nothing. In the order the directory lists them, it\n"
    "prints one line for each entry that nametidy would rename or keep:\n"
    "\n"
    "  old -> new                           the entry would be renamed\n"
    "  old -> new (further if listed again)  and cleaned again to further,\n"
    "                                       should the directory list it anew\n"
    "  kept: old (new exists)               the cleaned name is taken\n"
    "  kept: old (why)                      or, on Windows, its name rules\n"
    "                                       refuse the rename\n"
    "\n"
    "then how many would be renamed, kept, or are already clean. It predicts\n"
    "one visit per entry, counting a name taken or freed by an earlier rename,\n"
    "and takes names to be one where the directory does (some ignore case).\n"
    "\n"
    "Names are quoted as a shell reads them; on a terminal, the parts that\n"
    "nametidy would remove are highlighted, unless NO_COLOR is set and not\n"
    "empty.\n"
    "\n"
    "  --null    for scripts: one record of three NUL-terminated fields for\n"
    "            each entry that would be renamed or kept: rename or kept, the\n"
    "            old name, the new name; after a rename whose new name would\n"
    "            clean further, a record: again, the new name, the further one.\n"
    "            Raw bytes, no quoting, no summary.\n"
    "  --check   exit 1 unless the directory is tidy (nothing would be renamed\n"
    "            or kept)\n"
    "  --quiet   print no listing\n"
    "\n"
    "Exit status: 0 fine, 1 not tidy (with --check), 2 an error.\n"
    "Unlike nametidy, it holds every name of the directory in memory.\n";

// What the command line asks for.
struct Request {
  bool null = false, check = false, quiet = false, help = false, version = false;
  const char* dir = nullptr;
};

// What ends the program with one line on standard error and status 2,
// once what it holds (the console's settings on Windows) is restored.
struct Failure {
  std::string message;
};

[[noreturn]] void Fail(const std::string& message) { throw Failure{message}; }

Request ParseArguments(int argc, char** argv) {
  Request request;
  bool operands_only = false;
  std::vector<std::string_view> given;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    given.push_back(argument);
    if (!operands_only && argument.size() > 1 && argument[0] == '-') {
      if (argument == "--")
        operands_only = true;
      else if (argument == "--null")
        request.null = true;
      else if (argument == "--check")
        request.check = true;
      else if (argument == "--quiet")
        request.quiet = true;
      else if (argument == "--help")
        request.help = true;
      else if (argument == "--version")
        request.version = true;
      else
        Fail("unknown option " + ShellQuote(argument) + " (try --help)");
    } else if (request.dir != nullptr) {
      Fail("unexpected argument " + ShellQuote(argument) + ": one directory at most");
    } else {
      request.dir = argv[i];
    }
  }
  // --help and --version stand alone: name the first argument beside them.
  if ((request.help || request.version) && given.size() > 1) {
    bool passed_over = false;
    for (const std::string_view argument : given) {
      if (!passed_over && (argument == "--help" || argument == "--version")) {
        passed_over = true;
        continue;
      }
      Fail("unexpected argument " + ShellQuote(argument) + " (" +
           (request.help ? "--help" : "--version") + " takes none)");
    }
  }
  return request;
}

// Whether everything printed so far went out.
bool printed = true;

// Writes `text` to standard output.
void Print(std::string_view text) { printed = WriteText(stdout, text) && printed; }

// The names of the working directory's entries, "." and ".." among them,
// in the order the search yields them.
NameTable ReadDirectory(const std::string& shown_dir) {
  NameTable names;
  if (const std::int32_t error = ListDirectory(names))
    Fail("cannot read " + shown_dir + ": " + DescribeError(error));
  return names;
}

// The whole program but for the reporting of a Failure.
int Preview(int argc, char** argv) {
  const Request request = ParseArguments(argc, argv);
  if (request.help) {
    Print(kHelp);
    if (std::fflush(stdout) != 0 || !printed) Fail("cannot write the help");
    return 0;
  }
  if (request.version) {
    Print("nametidy-preview " NAMETIDY_VERSION "\n");
    if (std::fflush(stdout) != 0 || !printed) Fail("cannot write the version");
    return 0;
  }

  const std::string shown_dir =
      request.dir ? ShellQuote(request.dir) : std::string("the working directory");
  if (request.dir != nullptr)
    if (const std::int32_t error = EnterDirectory(request.dir))
      Fail("cannot open " + shown_dir + ": " + DescribeError(error));

  NameTable names = ReadDirectory(shown_dir);
  ListingOutput output;
  const char* no_color = std::getenv("NO_COLOR");
  const bool colour =
      output.can_colour() && !request.null && (no_color == nullptr || *no_color == '\0');
  const bool listing = !request.quiet;

  const bool folds_case = DirectoryFoldsCase(names);
  std::size_t renamed = 0, kept = 0, clean = 0, further = 0;
  std::string line;
  const NameRules rules{folds_case ? FoldCase : nullptr, folds_case ? SameName : nullptr,
                        kPlatformRenameRule};
  PreviewPass(names, rules, [&](const PreviewLine& entry) {
    using Outcome = PreviewLine::Outcome;
    switch (entry.outcome) {
      case Outcome::kClean: ++clean; return;
      case Outcome::kRenamed:
        ++renamed;
        if (!entry.further_name.empty()) ++further;
        break;
      case Outcome::kKept: ++kept; break;
    }
    if (!listing) return;
    line.clear();
    const bool renames = entry.outcome == Outcome::kRenamed;
    if (request.null) {
      for (const std::string_view field :
           {renames ? std::string_view("rename") : "kept", entry.old_name, entry.new_name})
        line.append(field).push_back('\0');
      if (!entry.further_name.empty())
        for (const std::string_view field :
             {std::string_view("again"), entry.new_name, entry.further_name})
          line.append(field).push_back('\0');
    } else {
      const std::string old_shown =
          ShellQuote(entry.old_name,
                     colour ? RemovedBytes(entry.old_name, entry.new_name) : std::vector<bool>{});
      if (renames) {
        line = old_shown + " -> " + ShellQuote(entry.new_name);
        if (!entry.further_name.empty())
          line += " (" + ShellQuote(entry.further_name) + " if listed again)";
      } else {
        line = "kept: " + old_shown + " (" + KeptReason(entry) + ")";
      }
      line += '\n';
    }
    Print(line);
  });

  if (listing && !request.null) {
    line = std::to_string(renamed) + " would be renamed, " + std::to_string(kept) + " kept, " +
           std::to_string(clean) + " already clean";
    if (further > 0) line += "; " + std::to_string(further) + " may clean further if listed again";
    Print(line + "\n");
  }
  if (std::fflush(stdout) != 0 || std::ferror(stdout) || !printed)
    Fail(std::string("cannot write the listing: ") + std::strerror(errno));
  if (renamed > 0 && !DirectoryWritable())
    WriteText(stderr, "nametidy-preview: " + shown_dir +
                          " is not writable: every rename listed would fail\n");
  return request.check && renamed + kept > 0 ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Preview(argc, argv);
  } catch (const Failure& failure) {
    WriteText(stderr, "nametidy-preview: " + failure.message + "\n");
  } catch (const std::bad_alloc&) {
    WriteText(stderr, "nametidy-preview: out of memory\n");
  }
  return 2;
}
