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

#include "cli.h"
#include "console.h"
#include "enter_wait.h"
#include "folder.h"
#include "folder_listing.h"
#include "listing.h"
#include "preview.h"
#include "quoting.h"
#include "system_error.h"
#include "tree.h"
#include "version_text.h"

namespace {

constexpr const char* kHelp =
    "Usage: nametidy-preview [--recursive] [--null] [--check] [--quiet] [--color=WHEN]\n"
    "                        [DIR...]\n"
    "       nametidy-preview --help | --version\n"
    "\n"
    "Shows what nametidy would do in each DIR (the working directory if none\n"
    "is given), renaming nothing. In the order the directory lists them, it\n"
    "prints one line for each entry that nametidy would rename or keep:\n"
    "\n"
    "  old -> new                           the entry would be renamed\n"
    "  old -> new (further if listed again)  and cleaned again to further,\n"
    "                                       should the directory list it anew\n"
    "  old -> new (kept instead if other is listed again first)\n"
    "  kept: old (why; renamed after all if other is listed again first)\n"
    "                                       should the directory list another\n"
    "                                       entry anew, the outcome may change\n"
    "  old -> .new (becomes hidden)         the new name begins with a dot\n"
    "  .old -> .new (hidden entry)          a hidden entry would be renamed\n"
    "  kept: old (new exists)               the cleaned name is taken\n"
    "  kept: old (a takes new first)        by an earlier rename of the pass\n"
    "  kept: old (why)                      or, on Windows, its name rules\n"
    "                                       refuse the rename\n"
    "\n"
    "then how many would be renamed, kept, or are already clean. It predicts\n"
    "one visit per entry, counting a name taken or freed by an earlier rename,\n"
    "and takes names to be one where the directory does (some ignore case).\n"
    "Every line whose outcome a further visit of a renamed entry can change\n"
    "says so, on every file system; a line with no warning holds whatever\n"
    "order the directory lists renamed entries in, and however often.\n"
    "Given several directories, or --recursive, it heads the listing of each\n"
    "with its name.\n"
    "\n"
    "Names are quoted as a shell reads them.\n"
    "\n"
    "  -r, --recursive\n"
    "            each DIR and every folder under it, each folder after the\n"
    "            folders under it, as the tree recipe in nametidy(1) tidies\n"
    "            them (find -depth); not links to folders, nor the contents\n"
    "            of hidden folders (their own names are still listed)\n"
    "  --null    for scripts: one record of three NUL-terminated fields for\n"
    "            each entry that would be renamed or kept: rename or kept, the\n"
    "            old name, the new name; after it, for each name further\n"
    "            visits may give: again, the name before, that name; where\n"
    "            another entry's further visit may change the outcome: doubt,\n"
    "            the old name, that entry's name; given several directories,\n"
    "            before each: dir, its name, and an empty field. Raw bytes, no\n"
    "            quoting, no summary, no colour.\n"
    "  --check   exit 1 if nametidy would rename at least one entry (of any\n"
    "            folder listed), as make -q asks whether there is work; kept\n"
    "            entries do not count, renames that would fail do\n"
    "  --quiet   print no listing\n"
    "  --color=WHEN  highlight what nametidy would change (the removed tags,\n"
    "            the underscores that become spaces): auto (the default: on a\n"
    "            terminal, unless TERM is dumb or NO_COLOR is set and not\n"
    "            empty), always or never\n"
    "\n"
    "Exit status: 0 fine, 1 work to do (with --check), 2 an error.\n"
    "Unlike nametidy, it holds every name of a directory in memory.\n";

// What the command line asks for.
struct Request {
  bool null = false, check = false, quiet = false, help = false, version = false;
  bool recursive = false;
  ColourWhen colour = ColourWhen::kAuto;
  std::vector<const char*> dirs;  // none: the working directory
};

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
      else if (argument == "--recursive" || argument == "-r")
        request.recursive = true;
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
      else if (argument == "--color=auto" || argument == "--color")
        request.colour = ColourWhen::kAuto;
      else if (argument == "--color=always")
        request.colour = ColourWhen::kAlways;
      else if (argument == "--color=never")
        request.colour = ColourWhen::kNever;
      else if (argument.starts_with("--color="))
        Fail("invalid argument " + ShellQuote(argument.substr(8)) +
             " for --color (auto, always or never)");
      else
        Fail("unknown option " + ShellQuote(argument) + " (try --help)");
    } else {
      request.dirs.push_back(argv[i]);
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

// Says on standard error why the program cannot go on (or, among several
// directories, why one was passed over).
void Report(const std::string& message) {
  WriteText(stderr, "nametidy-preview: " + message + "\n");
}

// The names of the working directory's entries, "." and ".." among them,
// in the order the search yields them.
NameTable ReadDirectory(const std::string& shown_dir) {
  NameTable names;
  if (const std::int32_t error = ListDirectory(names))
    Fail("cannot read " + shown_dir + ": " + DescribeError(error));
  return names;
}

// Lists what the pass would do in `dir` (the working directory if null),
// which becomes the working directory, after `heading` once it is entered
// and read: a folder that cannot be, is said so on its own line, with no
// heading. Returns its counts.
ListingCounts PreviewDirectory(const char* dir, const Request& request, const ListingStyle& style,
                               const std::string& heading) {
  const std::string shown_dir = dir ? ShellQuote(dir) : std::string("the working directory");
  if (dir != nullptr)
    if (const std::int32_t error = EnterDirectory(dir))
      Fail("cannot open " + shown_dir + ": " + WhyNotEntered(error));
  NameTable names = ReadDirectory(shown_dir);
  Say(heading);
  const bool folds_case = DirectoryFoldsCase(names);
  const NameRules rules{folds_case ? FoldCase : nullptr, folds_case ? SameName : nullptr,
                        kPlatformRenameRule, style.dot_hides, CodePageNumber()};
  ListingCounts counts;
  PreviewPass(names, rules, [&](const PreviewLine& entry) {
    CountLine(entry, style.dot_hides, counts);
    if (!request.quiet) Say(FormatLine(entry, style));
  });
  if (!request.quiet && !request.null) Say(FormatSummary(counts));
  if (counts.renamed > 0 && !DirectoryWritable())
    Report(shown_dir + " is not writable: every rename listed would fail");
  return counts;
}

// The folders of the tree under each of `dirs` (the working directory,
// shown as ".", if none), each tree's folders deepest first, as
// TreeFolders orders them.
std::vector<std::string> TreeOfEach(const std::vector<const char*>& dirs,
                                    const WorkingDirectory& start) {
  const ListSubfolders list = [&](const std::string& folder, std::vector<std::string>& names) {
    // A folder that cannot be read is said so when its turn comes.
    NameTable entries;
    if (!start.Return() || EnterDirectory(folder.c_str()) != 0 || ListDirectory(entries) != 0)
      return false;
    for (std::size_t i = 0; i < entries.size(); ++i) {
      if (!EntersFolder(entries[i])) continue;
      // A look-alike or a short name stands for another name: another
      // entry's, or a path out of the tree (a fullwidth backslash is best
      // fit to '\\').
      if (!entries.WithoutExactForm(i).empty() || !entries.LongName(i).empty()) {
        Report("not gone into " + ShellQuote(folder) + "'s folder " +
               ShellQuote(entries.WithoutExactForm(i).empty() ? entries.LongName(i)
                                                              : entries.WithoutExactForm(i)) +
               ": the code page has no exact form of its name");
        continue;
      }
      names.emplace_back(entries[i]);
    }
    return true;
  };
  std::vector<std::string> folders;
  for (const char* dir : dirs.empty() ? std::vector<const char*>{"."} : dirs)
    for (std::string& folder : TreeFolders(dir, list)) folders.push_back(std::move(folder));
  if (!start.Return()) Fail("cannot return to the starting directory");
  return folders;
}

// The whole program but for the reporting of a Failure.
int Preview(int argc, char** argv) {
  const Request request = ParseArguments(argc, argv);
  if (request.help) {
    Say(kHelp);
    if (std::fflush(stdout) != 0 || !SaidAll()) Fail("cannot write the help");
    return 0;
  }
  if (request.version) {
    Say(VersionText("nametidy-preview", NAMETIDY_VERSION));
    if (std::fflush(stdout) != 0 || !SaidAll()) Fail("cannot write the version");
    return 0;
  }

  ListingOutput output;
  WaitAtExit(WaitsForEnter(OwnsConsoleAlone(), output.is_console(), request.check, request.quiet,
                           request.null));
  const ListingStyle style{request.null,
                           UseColour(request.colour, output.can_colour(), std::getenv("TERM"),
                                     std::getenv("NO_COLOR"), request.null),
                           kDotHides};
  // Each directory given is found from where the program started.
  const WorkingDirectory start;
  std::vector<const char*> dirs = request.dirs;
  std::vector<std::string> tree;  // with --recursive: what dirs point into
  if (request.recursive) {
    tree = TreeOfEach(dirs, start);
    dirs.clear();
    for (const std::string& folder : tree) dirs.push_back(folder.c_str());
  }
  if (dirs.empty()) dirs.push_back(nullptr);
  bool failed = false, headed_yet = false;
  TreeTotals totals;
  for (std::size_t i = 0; i < dirs.size(); ++i) {
    const bool headed = dirs.size() > 1 || request.recursive;
    const std::string heading = headed && !request.quiet
                                    ? FormatHeading(dirs[i], !headed_yet, request.null)
                                    : std::string();
    try {
      AddToTotals(PreviewDirectory(dirs[i], request, style, heading), totals);
      headed_yet = headed_yet || !heading.empty();
    } catch (const Failure& failure) {
      if (!headed) throw;
      Report(failure.message);  // as ls does: the others are still listed
      failed = true;
      ++totals.unread;
    }
    if (i + 1 < dirs.size() && !start.Return()) Fail("cannot return to the starting directory");
  }
  if (request.recursive && !request.quiet && !request.null) Say("\n" + FormatTreeTotals(totals));
  if (std::fflush(stdout) != 0 || std::ferror(stdout) || !SaidAll())
    Fail("cannot write the listing: " +
         (SaidAll() ? std::string(std::strerror(errno)) : DescribeWriteFailure()));
  if (failed) return 2;
  return request.check && totals.renamed > 0 ? 1 : 0;
}

// The program's status, with every failure reported.
int Run(int argc, char** argv) {
  try {
    return Preview(argc, argv);
  } catch (const Failure& failure) {
    Report(failure.message);
  } catch (const std::bad_alloc&) {
    Report("out of memory");
  }
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  const int status = Run(argc, argv);
  // A window of its own would close before anything could be read.
  WaitIfAsked();
  return status;
}
