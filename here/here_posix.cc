// SPDX-License-Identifier: MIT
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "here_platform.h"
#include "platform.h"
#include "preview_platform.h"
#include "record_store.h"
#include "rename_noreplace.h"

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  return std::vector<std::string>(argv, argv + argc);
}

std::int32_t EnterFolder(const std::string& folder) { return EnterDirectory(folder.c_str()); }

std::string WhyNotEntered(std::int32_t error) { return DescribeError(error); }

std::int32_t ListEntries(NameTable& names, std::vector<std::uint64_t>& serials) {
  DirectorySearch search;
  for (OpenSearch(search); SearchStatus == 0; FindNextEntry(search)) {
    names.Add(ViewName(search.name));
    serials.push_back(SearchSerial(search));
  }
  const std::int32_t status = SearchStatus;
  CloseSearch(search);
  return status == kNoMoreEntries ? 0 : status;
}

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

const char* const kNoStateFolder = "neither XDG_STATE_HOME nor HOME is an absolute path";

const std::uint16_t kRecordUnit = 1;

std::string_view RecordedName(std::string_view listed, RecordNameRoom) noexcept { return listed; }

std::string RecordedPath(const std::string& path) { return path; }

bool ReadableNames(PassRecord& pass) { return pass.unit == 1; }

EntryIdentity IdentifyNamed(std::string_view name) {
  if (name.size() > kNameCapacity) return {};
  return IdentifyEntry(MakeName(name));
}

EntryIdentity IdentifyFolderAt(const std::string& path) {
  const EntryIdentity identity = IdentifyPath(path.c_str());
  return identity.kind == EntryKind::kDirectory ? identity : EntryIdentity{};
}

std::int32_t RenameBack(std::string_view from, std::string_view to, const EntryIdentity&, bool) {
  if (from.size() > kNameCapacity || to.size() > kNameCapacity) return ENAMETOOLONG;
  return RenameNoReplace(AT_FDCWD, std::string(from).c_str(), std::string(to).c_str());
}

const bool kWaitsForEnter = false;

bool InputIsTerminal() { return isatty(STDIN_FILENO) != 0; }
