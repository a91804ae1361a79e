// SPDX-License-Identifier: MIT
// Reading nametidy-preview's output back, for the end-to-end tests.
#pragma once

#include <gtest/gtest.h>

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
    const ToolRun preview = RunTool(dir_, {.preview = true, .arguments = {"--null"}});
    ASSERT_EQ(preview.exit_status, 0);
    EXPECT_EQ(preview.err, "");
    const std::vector<Record> records = Records(preview.out);
    const auto before = Entries();
    RunQuietly();
    const auto after = Entries();

    std::size_t renamed = 0, kept = 0;
    for (const Record& record : records) {
      SCOPED_TRACE(record.kind + " " + record.from + " " + record.to);
      if (record.kind == "rename") {
        ++renamed;
        ASSERT_TRUE(before.contains(record.from));
        EXPECT_FALSE(after.contains(record.from));
        EXPECT_EQ(after.at(record.to), record.from);  // the file, with its contents
      } else if (record.kind == "kept") {
        ++kept;
        EXPECT_EQ(after.at(record.from), record.from);
      } else {
        EXPECT_EQ(record.kind, "again");  // small directories list no entry twice
      }
    }
    EXPECT_EQ(renamed + kept + clean.size(), before.size());
    for (const std::string& name : clean) EXPECT_EQ(after.at(name), name);
  }
};
