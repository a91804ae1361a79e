// SPDX-License-Identifier: MIT
// What the store does the same way on every platform.
#include "state_files.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "run_record.h"

std::string FolderRecords::Forget(const std::string& pass) {
  const std::string name = pass.substr(pass.rfind(kPathSeparator) + 1);
  if (pass != folder_ + kPathSeparator + name || !IsPassName(name))
    return pass + " is not a record of " + folder_;
  return DeletePass(name);
}

void FolderRecords::ForgetFolder() {
  if (!Passes().empty()) return;
  made_lock_ = true;  // the lock is held: it goes, and the folder with it
  made_ = {folder_};
  Unmake();
  keep_ = true;  // nothing left to take away at the end
}

std::vector<std::string> FolderRecords::Passes(const std::string& key) const {
  std::vector<std::string> passes = Named(key, IsPassName);
  std::sort(passes.begin(), passes.end(), PassOrder);
  return passes;
}

std::vector<std::string> FolderRecords::Runs() const {
  std::vector<std::string> runs = Named({}, IsRunRecordName);
  std::sort(runs.begin(), runs.end());
  return runs;
}

std::string FolderRecords::NextPass() const {
  const std::vector<std::string> passes = Passes();
  unsigned long long last = 0;
  if (!passes.empty())
    last = std::strtoull(passes.back().c_str() + folder_.size() + 1, nullptr, 10);
  char name[40];
  std::snprintf(name, sizeof name, "%c%06llu.pass", kPathSeparator, last + 1);
  return folder_ + name;
}
