// SPDX-License-Identifier: MIT
// Reading nametidy-preview's output back, for the end-to-end tests.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "nul_fields.h"
#include "tool_test_fixture.h"

// The lines of `text`, without their ends.
inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The records of --null output, which must hold whole records only.
inline std::vector<Record> Records(const std::string& out) {
  EXPECT_EQ(NulFields(out).size() % 3, 0u);
  return NulRecords(out);
}

// A directory to preview, and the check that the preview's --null promise
// is what nametidy then does there.
class PreviewTest : public ToolTest {
 protected:
  // Makes `names` as files, runs the preview and then the pass, and checks
  // each rename and each kept entry the preview promised; the `clean` names
  // are all it may leave out.
  void ExpectThePassToKeepThePreviewsPromise(const std::vector<std::string>& names,
                                             const std::vector<std::string>& clean) {
    for (const std::string& name : names) MakeFile(name);
    ExpectThePassToKeepThePromise(clean);
  }

  // How the programs see the names of a directory's entries, from the
  // names as the tests read them: where they run in another code page than
  // UTF-8, as its bytes.
  using ListedName = std::function<std::string(const std::string& name)>;

  // The same on the entries that `dir` (dir_ if empty) holds, with the
  // programs `preview` and `pass` where given (see RunOptions::program),
  // whose names are `listed` ones. Returns what the preview promised: the
  // kind of record for each old name, as the test reads it.
  std::map<std::string, std::string> ExpectThePassToKeepThePromise(
      const std::vector<std::string>& clean, const std::filesystem::path& preview = {},
      const std::filesystem::path& pass = {}, std::filesystem::path dir = {},
      const ListedName& listed = {}) {
    if (dir.empty()) dir = dir_;
    const ToolRun shown =
        RunTool(dir, {.preview = true, .program = preview, .arguments = {"--null"}});
    EXPECT_EQ(shown.exit_status, 0);
    EXPECT_EQ(shown.err, "");
    const std::vector<Record> records = Records(shown.out);
    const auto before = EntriesIn(dir);
    const ToolRun run = RunTool(dir, {.program = pass});
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.out + run.err, "");
    const auto after = EntriesIn(dir);
    // Each entry under the name the programs list it by.
    const auto by_listed_name = [&listed](const std::map<std::string, std::string>& entries) {
      std::map<std::string, std::string> names;
      for (const auto& [name, contents] : entries) names[listed ? listed(name) : name] = name;
      return names;
    };
    const auto listed_before = by_listed_name(before), listed_after = by_listed_name(after);
    const auto read = [](const std::map<std::string, std::string>& names, const std::string& name) {
      return names.contains(name) ? names.at(name) : "(no entry listed as " + name + ")";
    };

    std::map<std::string, std::string> promised;
    std::size_t renamed = 0, kept = 0;
    for (const Record& record : records) {
      SCOPED_TRACE(record.kind + " " + record.from + " " + record.to);
      const std::string from = read(listed_before, record.from);
      if (record.kind == "rename") {
        ++renamed;
        const std::string to = read(listed_after, record.to);
        EXPECT_FALSE(after.contains(from));
        EXPECT_TRUE(before.contains(from) && after.contains(to) && after.at(to) == before.at(from))
            << "the file, with its contents";
      } else if (record.kind == "kept") {
        ++kept;
        EXPECT_TRUE(before.contains(from) && after.contains(from) &&
                    after.at(from) == before.at(from));
      } else {
        // Small directories list no entry twice.
        EXPECT_TRUE(record.kind == "again" || record.kind == "doubt") << record.kind;
        continue;
      }
      promised[from] = record.kind;
    }
    EXPECT_EQ(renamed + kept + clean.size(), before.size());
    for (const std::string& name : clean)
      EXPECT_TRUE(after.contains(name) && before.at(name) == after.at(name)) << name;
    return promised;
  }
};
