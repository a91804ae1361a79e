// SPDX-License-Identifier: MIT
// nametidy-here [FOLDER]: the preview of FOLDER, a question, and on yes the
// pass there, made in this process by the pass's own loop, with every
// rename recorded as the platform makes it; then what it renamed and kept.
// --undo puts the names of the folder's last pass back, never replacing an
// entry; --history lists the recorded passes. Each is a file of its own:
// tidy.cc, undo.cc, history.cc.
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "cli.h"
#include "command_line.h"
#include "console.h"
#include "enter_wait.h"
#include "folder.h"
#include "folder_listing.h"
#include "here.h"
#include "here_names.h"
#include "history.h"
#include "system_error.h"
#include "tidy.h"
#include "undo.h"
#include "undo_tree.h"
#include "version_text.h"

namespace {

int Run(const std::vector<std::string>& arguments) {
  const bool wait = AsksToWait(arguments);  // a file manager's window: asked for
  if (wait) WaitAtExit(true);
  const Request request = ParseArguments(arguments);
  switch (request.mode) {
    case Request::Mode::kHelp: Say(kHelp); return 0;
    case Request::Mode::kVersion: Say(VersionText("nametidy-here", NAMETIDY_VERSION)); return 0;
    case Request::Mode::kUndo: return Undo(request);
    case Request::Mode::kHistory:
      return request.all         ? HistoryOfAll()
             : request.recursive ? HistoryTree(request)
                                 : History(request);
    case Request::Mode::kForget: return Forget(request);
    case Request::Mode::kTidy:
    case Request::Mode::kPreview: return Tidy(request);
  }
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  int status = 2;
  const ListingOutput output;  // a Windows console takes the text as UTF-16
  // Whether to wait for Enter before the end: in a window made for it, as
  // an Explorer verb opens it, whose text would close with it; typed in a
  // console, it returns at once.
  WaitAtExit(WaitsBeforeClosing(OwnsConsoleAlone(), output.is_console()));
  try {
    status = Run(ProgramArguments(argc, argv));
  } catch (const Failure& failure) {
    std::fflush(stdout);
    WriteText(stderr, "nametidy-here: " + failure.message + "\n");
  } catch (const std::bad_alloc&) {
    WriteText(stderr, "nametidy-here: out of memory\n");
  }
  if (std::fflush(stdout) != 0 || !SaidAll()) status = 2;
  WaitIfAsked();
  return status;
}
