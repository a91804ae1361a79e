// SPDX-License-Identifier: MIT
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "here_platform.h"
#include "platform.h"
#include "record_store.h"
#include "rename_noreplace.h"

std::string WorkingDirectoryPath() {
  std::vector<char> path(4096);
  while (getcwd(path.data(), path.size()) == nullptr) {
    if (errno != ERANGE) return {};
    path.resize(2 * path.size());
  }
  return path.data();
}

std::string UserStateFolder() {
  return StateFolder(std::getenv("XDG_STATE_HOME"), std::getenv("HOME"));
}

std::int32_t RenameBack(const NameString& from, const NameString& to) {
  return RenameNoReplace(AT_FDCWD, TerminatedName(from).data(), TerminatedName(to).data());
}

bool InputIsTerminal() { return isatty(STDIN_FILENO) != 0; }

std::int64_t Now() { return static_cast<std::int64_t>(std::time(nullptr)); }
