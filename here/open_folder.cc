// SPDX-License-Identifier: MIT
#include "open_folder.h"

#include <cerrno>
#include <ctime>

#include "cli.h"
#include "enter_wait.h"
#include "folder.h"
#include "folder_listing.h"
#include "here.h"
#include "here_names.h"
#include "quoting.h"
#include "record_store.h"
#include "state_files.h"
#include "system_error.h"

Folder OpenFolder(const std::string* folder, const char* nothing) {
  Folder entered;
  entered.shown = folder ? ShellQuote(*folder) : std::string("the working directory");
  if (const std::int32_t error = EnterFolder(folder ? *folder : std::string(".")))
    Fail("cannot open " + entered.shown + ": " + WhyNotEntered(error) + "; " + nothing);
  entered.path = WorkingDirectoryPath();
  if (entered.path.empty())
    Fail("cannot find the path of " + entered.shown + ": " + DescribeError(errno));
  entered.identity = IdentifyEntry(MakeName("."));
  if (!entered.identity.known)
    Fail("cannot look up " + entered.shown + ": " + DescribeError(errno));
  entered.stable = IdentitiesStable();
  entered.marks = MarksOfFolder();
  return entered;
}

void RequireFolderStill(const Folder& folder, const char* nothing) {
  if (!folder.stable) return;  // numbers that do not last cannot tell
  if (SameFolder(IdentifyFolderAt(folder.path), folder.identity, kRecordUnit) &&
      SameFolder(IdentifyNamed("."), folder.identity, kRecordUnit))
    return;
  Fail(ShellQuote(folder.path) +
       " no longer names the folder shown: it was moved or replaced while the question "
       "waited; " +
       nothing);
}

void RequireTopStill(const Folder& top, const char* nothing) {
  if (EnterFolder(top.path) != 0)
    Fail("cannot open " + ShellQuote(top.path) +
         " again: it was moved or deleted while the "
         "question waited; " +
         nothing);
  RequireFolderStill(top, nothing);
}

std::int64_t Now() { return static_cast<std::int64_t>(std::time(nullptr)); }
