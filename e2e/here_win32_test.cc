// SPDX-License-Identifier: MIT
// End-to-end tests of nametidy-here, what the Explorer verb "Tidy names..."
// runs: the question, the pass on yes only, what it says, and its log.
#include <windows.h>

#include <algorithm>
#include <fstream>
#include <string>

#include "preview_records.h"
#include "tool_test_fixture.h"

namespace fs = std::filesystem;

namespace {

// Sets an environment variable for the programs the test starts, and puts
// it back.
class ScopedVariable {
 public:
  ScopedVariable(const wchar_t* name, const std::wstring& value) : name_(name) {
    wchar_t old[MAX_PATH];
    const DWORD length = GetEnvironmentVariableW(name, old, MAX_PATH);
    had_ = length > 0 && length < MAX_PATH;
    if (had_) old_.assign(old, length);
    SetEnvironmentVariableW(name, value.c_str());
  }
  ~ScopedVariable() { SetEnvironmentVariableW(name_, had_ ? old_.c_str() : nullptr); }

 private:
  const wchar_t* name_;
  bool had_ = false;
  std::wstring old_;
};

// A folder whose name a shell line would mangle, with one entry to rename,
// one to keep and one clean, and a LOCALAPPDATA of its own.
class TidyHereTest : public ToolTest {
 protected:
  TidyHereTest()
      : folder_(EntryPath(dir_, "\xce\xa9\xce\xb4\xce\xae a b&c %x% ^!(1)")),
        appdata_(dir_ / "appdata"),
        local_app_data_(L"LOCALAPPDATA", appdata_.wstring()),
        x_(L"x", L"expanded") {
    fs::create_directory(folder_);
    fs::create_directory(appdata_);
    for (const char* name : {"a_b.mp3", "c-dsp.mp3", "c.mp3", "clean.mp3"})
      std::ofstream(folder_ / name) << name;
  }

  // Runs nametidy-here on the folder with `input` on its standard input.
  ToolRun TidyHere(const std::string& input) {
    const std::u8string folder = folder_.u8string();
    return RunTool(dir_, {.program = BuiltProgram("nametidy-here.exe"),
                          .arguments = {std::string(folder.begin(), folder.end())},
                          .input = input});
  }

  fs::path folder_, appdata_;
  ScopedVariable local_app_data_, x_;
};

TEST_F(TidyHereTest, RenamesOnlyWhenTheAnswerIsYes) {
  const auto before = EntriesIn(folder_);
  for (const std::string no : {"n\r\n", "", "no\n", "yes please\n", " y\n"}) {
    const ToolRun run = TidyHere(no);
    EXPECT_EQ(run.exit_status, 0) << no;
    EXPECT_NE(run.out.find("a_b.mp3 -> 'a b.mp3'\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("Rename 1 entry? [y/N] "), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("Nothing renamed."), std::string::npos) << run.out;
    EXPECT_EQ(EntriesIn(folder_), before) << no;
  }
  EXPECT_FALSE(fs::exists(appdata_ / "nametidy" / "renames.log"));

  const ToolRun yes = TidyHere("YES\r\n\r\n");
  EXPECT_EQ(yes.exit_status, 0);
  EXPECT_NE(yes.out.find("renamed: a_b.mp3 -> a b.mp3\n"), std::string::npos) << yes.out;
  EXPECT_NE(yes.out.find("1 renamed, 0 kept."), std::string::npos) << yes.out;
  EXPECT_NE(yes.out.find("renames.log"), std::string::npos) << yes.out;
  EXPECT_NE(yes.out.find("Press Enter to close this window."), std::string::npos);
  const auto after = EntriesIn(folder_);
  EXPECT_EQ(after.at("a b.mp3"), "a_b.mp3");
  EXPECT_EQ(after.at("c-dsp.mp3"), "c-dsp.mp3");
  EXPECT_EQ(after.size(), before.size());
  // One line for the rename: the time, the folder whole, old and new name.
  const std::string log = FileContents(appdata_ / "nametidy" / "renames.log");
  const std::u8string folder = folder_.u8string();
  std::string line = "\t";
  line.append(folder.begin(), folder.end()).append("\ta_b.mp3\ta b.mp3\n");
  EXPECT_NE(log.find(line), std::string::npos) << log;
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1);

  // Only a kept entry is left: nothing to ask.
  const ToolRun again = TidyHere("y\n");
  EXPECT_NE(again.out.find("Nothing to rename."), std::string::npos) << again.out;
  EXPECT_EQ(again.out.find("[y/N]"), std::string::npos);
}

TEST_F(TidyHereTest, OnlyShowsThePreviewWhenAskedTo) {
  const auto before = EntriesIn(folder_);
  const std::u8string folder = folder_.u8string();
  const ToolRun run =
      RunTool(dir_, {.program = BuiltProgram("nametidy-here.exe"),
                     .arguments = {"--preview", std::string(folder.begin(), folder.end())},
                     .input = "y\n"});
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_NE(run.out.find("a_b.mp3 -> 'a b.mp3'\n"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("[y/N]"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("Press Enter to close this window."), std::string::npos);
  EXPECT_EQ(EntriesIn(folder_), before);
}

TEST_F(TidyHereTest, TakesOneFolder) {
  const ToolRun none = RunTool(dir_, {.program = BuiltProgram("nametidy-here.exe")});
  EXPECT_EQ(none.exit_status, 2);
  EXPECT_TRUE(none.out.starts_with("Usage: nametidy-here [--preview] FOLDER")) << none.out;
  const ToolRun missing = RunTool(
      dir_, {.program = BuiltProgram("nametidy-here.exe"), .arguments = {"no such folder"}});
  EXPECT_EQ(missing.exit_status, 2);
  EXPECT_NE(missing.out.find("nothing renamed"), std::string::npos) << missing.out;
}

}  // namespace
