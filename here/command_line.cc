// SPDX-License-Identifier: MIT
#include "command_line.h"

#include <string_view>

#include "cli.h"
#include "quoting.h"

const char* const kHelp =
    "Usage: nametidy-here [--recursive] [--quiet] [--yes] [FOLDER]\n"
    "       nametidy-here --preview [--recursive] [--quiet] [FOLDER]\n"
    "       nametidy-here --undo [--recursive] [--yes] [FOLDER]\n"
    "       nametidy-here --history [--recursive] [FOLDER]\n"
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
    "  -r, --recursive\n"
    "             the folder and every folder under it, deepest first, as one\n"
    "             run: one preview, one question, and a record of each folder's\n"
    "             pass tied into the run (no link is followed, and no hidden\n"
    "             folder entered); with --undo, put back the last run in this\n"
    "             tree, or this folder's own last pass where that came later,\n"
    "             top folder first; with --history, list the runs in this tree\n"
    "  -q, --quiet\n"
    "             show of the preview only each folder's counts and the totals\n"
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
    "  --wait     wait for Enter before ending, also after an error (for a window\n"
    "             of its own, as a file manager's action opens one)\n"
    "\n"
    "Exit status: 0 everything asked was done, or nothing to do (an entry kept\n"
    "because its name is taken counts as done); 1 answered no; 2 an error\n"
    "stopped it before it changed anything, nothing asked could be done, or the\n"
    "record of the pass was lost; 3 done in part, each failure named on its line;\n"
    "130 stopped by a signal or Ctrl+C, what was done recorded.\n";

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
      else if (argument == "--recursive" || argument == "-r")
        request.recursive = true;
      else if (argument == "--all")
        request.all = true;
      else if (argument == "--wait")
        continue;  // read by AsksToWait, before the rest
      else if (argument == "--quiet" || argument == "-q")
        request.quiet = true;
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
  if (request.quiet && request.mode != Request::Mode::kTidy &&
      request.mode != Request::Mode::kPreview)
    Fail("--quiet goes with a tidy or --preview (try --help)");
  if (request.recursive && (request.all || request.mode == Request::Mode::kForget))
    Fail("--recursive goes with a tidy, --preview, --undo or --history of one folder (try --help)");
  return request;
}

bool AsksToWait(const std::vector<std::string>& argv) {
  for (std::size_t i = 1; i < argv.size() && argv[i] != "--"; ++i)
    if (argv[i] == "--wait") return true;
  return false;
}
