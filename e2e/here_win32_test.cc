// SPDX-License-Identifier: MIT
// End-to-end tests of nametidy-here, what the Explorer verb "Tidy names..."
// runs: the question, the pass on yes only, what it says, its record and
// the undo.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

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
  ToolRun TidyHere(const std::string& input) { return Here({Utf8(folder_)}, input); }

  ToolRun Here(std::vector<std::string> arguments, const std::string& input = "") {
    return RunTool(dir_, {.program = BuiltProgram("nametidy-here.exe"),
                          .arguments = std::move(arguments),
                          .input = input});
  }

  static std::string Utf8(const fs::path& path) {
    const std::u8string utf8 = path.u8string();
    return std::string(utf8.begin(), utf8.end());
  }

  // The records of passes kept in LOCALAPPDATA.
  std::vector<fs::path> Passes() const {
    std::vector<fs::path> passes;
    if (!fs::exists(appdata_ / "nametidy")) return passes;
    for (const auto& entry : fs::recursive_directory_iterator(appdata_ / "nametidy"))
      if (entry.path().extension() == ".pass") passes.push_back(entry.path());
    return passes;
  }

  fs::path folder_, appdata_;
  ScopedVariable local_app_data_, x_;
};

TEST_F(TidyHereTest, RenamesOnlyWhenTheAnswerIsYes) {
  const auto before = EntriesIn(folder_);
  for (const std::string no : {"n\r\n", "", "no\n", "yes please\n", " y\n"}) {
    const ToolRun run = TidyHere(no);
    EXPECT_EQ(run.exit_status, 1) << no;
    EXPECT_NE(run.out.find("a_b.mp3 -> 'a b.mp3'\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("Rename 1 entry? [y/N] "), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("Nothing renamed."), std::string::npos) << run.out;
    EXPECT_EQ(EntriesIn(folder_), before) << no;
  }
  EXPECT_TRUE(Passes().empty());
  EXPECT_FALSE(fs::exists(appdata_ / "nametidy")) << "answering no left a state folder";

  const ToolRun yes = TidyHere("YES\r\n\r\n");
  EXPECT_EQ(yes.exit_status, 0);
  // c-dsp.mp3 is kept, as the preview said: c.mp3 is taken.
  EXPECT_NE(yes.out.find("\n1 renamed, 1 kept.\n"), std::string::npos) << yes.out;
  EXPECT_NE(yes.out.find("Recorded in "), std::string::npos) << yes.out;
  // Its output is a pipe, not a window of its own: it does not wait.
  EXPECT_EQ(yes.out.find("Press Enter"), std::string::npos) << yes.out;
  const auto after = EntriesIn(folder_);
  EXPECT_EQ(after.at("a b.mp3"), "a_b.mp3");
  EXPECT_EQ(after.at("c-dsp.mp3"), "c-dsp.mp3");
  EXPECT_EQ(after.size(), before.size());
  // One record, of UTF-16 names, in LOCALAPPDATA; none in the folder.
  ASSERT_EQ(Passes().size(), 1u);
  const std::string record = FileContents(Passes()[0]);
  ASSERT_GT(record.size(), 12u);
  EXPECT_EQ(record.substr(10, 2), std::string("\x02\x00", 2));
  EXPECT_NE(record.find(std::string("a\0_\0b\0.\0m\0p\0"
                                    "3\0",
                                    14)),
            std::string::npos);
  EXPECT_FALSE(fs::exists(appdata_ / "nametidy" / "renames.log"));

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
  EXPECT_EQ(run.out.find("Press Enter"), std::string::npos) << run.out;
  EXPECT_EQ(EntriesIn(folder_), before);
  EXPECT_TRUE(Passes().empty());
}

// Started from another program's console or with its output redirected, as
// in cmd or a script, no mode waits for Enter, whether it asks or not.
TEST_F(TidyHereTest, WaitsForNoEnterWhereTheConsoleIsNotItsOwn) {
  const struct {
    std::vector<std::string> arguments;
    int status;
  } rows[] = {
      {{"--help"}, 0},
      {{"--version"}, 0},
      {{"--history", Utf8(folder_)}, 0},
      {{"--history", "--all"}, 0},
      {{"--preview", Utf8(folder_)}, 0},
      {{Utf8(folder_)}, 1},
      {{"no such folder"}, 2},
  };
  for (const auto& row : rows) {
    const ToolRun run = Here(row.arguments, "\n\n");
    EXPECT_EQ(run.exit_status, row.status) << row.arguments[0] << ": " << run.out << run.err;
    EXPECT_EQ(run.out.find("Press Enter"), std::string::npos)
        << row.arguments[0] << ": " << run.out;
  }
}

TEST_F(TidyHereTest, TakesOneFolder) {
  const ToolRun two =
      RunTool(dir_, {.program = BuiltProgram("nametidy-here.exe"), .arguments = {"a", "b"}});
  EXPECT_EQ(two.exit_status, 2);
  EXPECT_NE(two.err.find("nametidy-here: one folder at a time: b (try --help)"), std::string::npos)
      << two.err;
  const ToolRun missing = RunTool(
      dir_, {.program = BuiltProgram("nametidy-here.exe"), .arguments = {"no such folder"}});
  EXPECT_EQ(missing.exit_status, 2);
  EXPECT_NE(missing.err.find("nothing renamed"), std::string::npos) << missing.err;
}

// A name that a later rename takes (m x-dsp.mp3, which m_x-dsp-ego.mp3
// becomes once m x-dsp.mp3 has left it): both renames are recorded, as the
// pass made them, and the undo puts both names back, through the handle.
TEST_F(TidyHereTest, RecordsARenameWhoseOldNameALaterRenameTakesAndUndoesBoth) {
  const fs::path folder = dir_ / "taken";
  fs::create_directory(folder);
  for (const char* name : {"m x-dsp.mp3", "m_x-dsp-ego.mp3"}) std::ofstream(folder / name) << name;
  const auto before = EntriesIn(folder);
  const std::string path = Utf8(folder);
  const ToolRun tidy = Here({"--yes", path});
  EXPECT_EQ(tidy.exit_status, 0) << tidy.out;
  EXPECT_NE(tidy.out.find("\n2 renamed, 0 kept.\n"), std::string::npos) << tidy.out;
  EXPECT_EQ(EntriesIn(folder),
            (std::map<std::string, std::string>{{"m x.mp3", "m x-dsp.mp3"},
                                                {"m x-dsp.mp3", "m_x-dsp-ego.mp3"}}));
  const ToolRun history = Here({"--history", path});
  EXPECT_NE(history.out.find("  2 renamed, 0 kept\n"), std::string::npos) << history.out;

  const ToolRun undo = Here({"--undo", path}, "y\n");
  EXPECT_EQ(undo.exit_status, 0) << undo.out;
  EXPECT_NE(undo.out.find("'m x-dsp.mp3' -> m_x-dsp-ego.mp3\n'm x.mp3' -> 'm x-dsp.mp3'\n"),
            std::string::npos)
      << undo.out;
  EXPECT_NE(undo.out.find("\n2 restored.\n"), std::string::npos) << undo.out;
  EXPECT_EQ(EntriesIn(folder), before);
  const ToolRun nothing = Here({"--undo", "--yes", path});
  EXPECT_NE(nothing.out.find("Nothing to undo in "), std::string::npos) << nothing.out;
}

// A folder tidied by nametidy-here 1.2, whose log names it: --undo and
// --history say so, and why that log is not undone, and leave it as it is.
TEST_F(TidyHereTest, TellsOfTheLogOfAnOlderVersionThatNamesTheFolder) {
  fs::create_directory(appdata_ / "nametidy");
  const fs::path log = appdata_ / "nametidy" / "renames.log";
  const std::string line =
      "2026-11-02 10:00:00\t" + Utf8(folder_) + "\\\tc_d.mp3\tc d.mp3\n";  // a trailing backslash
  std::ofstream(log, std::ios::binary) << "2026-11-02 09:00:00\tC:\\Other\ta_b.mp3\ta b.mp3\n"
                                       << line;
  const std::string before = FileContents(log);
  for (const char* mode : {"--undo", "--history"}) {
    const ToolRun run = Here({mode, "--yes", Utf8(folder_)});
    EXPECT_NE(run.out.find("This folder was tidied by nametidy-here 1.2, whose log "),
              std::string::npos)
        << mode << ": " << run.out;
  }
  EXPECT_EQ(FileContents(log), before);
  const fs::path other = dir_ / "other";
  fs::create_directory(other);
  EXPECT_EQ(Here({"--history", Utf8(other)}).out.find("nametidy-here 1.2"), std::string::npos);
}

// The folder named in other capitals than when it was tidied is the same
// folder, not one moved since.
TEST_F(TidyHereTest, DoesNotSayAFolderMovedThatIsNamedInOtherCapitals) {
  const fs::path folder = dir_ / "Music";
  fs::create_directory(folder);
  std::ofstream(folder / "a-dsp.mp3") << "a-dsp.mp3";
  ASSERT_EQ(Here({"--yes", Utf8(folder)}).exit_status, 0);
  const ToolRun undo = Here({"--undo", "--yes", Utf8(dir_ / "MUSIC")});
  EXPECT_EQ(undo.exit_status, 0) << undo.out << undo.err;
  EXPECT_EQ(undo.out.find("moved or renamed since"), std::string::npos) << undo.out;
  EXPECT_TRUE(fs::exists(folder / "a-dsp.mp3"));
}

// The undo renames back only the entry recorded, never replacing one: an
// entry that took the old name meanwhile stays, and so does the renamed one.
TEST_F(TidyHereTest, UndoNeverReplacesAnEntryThatTookTheOldName) {
  const ToolRun tidy = TidyHere("y\n");
  ASSERT_EQ(tidy.exit_status, 0) << tidy.out;
  std::ofstream(folder_ / "a_b.mp3") << "new";
  const ToolRun undo = Here({"--undo", "--yes", Utf8(folder_)});
  EXPECT_EQ(undo.exit_status, 2) << undo.out;  // nothing could be restored
  EXPECT_NE(undo.out.find("not restored: a_b.mp3 (a_b.mp3 is taken)"), std::string::npos)
      << undo.out;
  const auto after = EntriesIn(folder_);
  EXPECT_EQ(after.at("a_b.mp3"), "new");
  EXPECT_EQ(after.at("a b.mp3"), "a_b.mp3");
}

// The folder changed while the question waited: an entry the preview
// would rename deleted, one added, and the holder of a kept entry's new
// name moved away. Each is told as changed by others; the pass takes the
// folder as it is then, and tells and records what it renamed, and only
// that, and the undo puts every name back.
TEST_F(TidyHereTest, TellsAndRecordsWhatChangedWhileTheQuestionWaited) {
  const fs::path folder = dir_ / "changing", away = dir_ / "away";
  fs::create_directory(folder);
  fs::create_directory(away);
  for (const char* name : {"Cover-dsp.jpg", "a-dsp.mp3", "k-dsp.mp3", "k.mp3"})
    std::ofstream(folder / name) << name;
  const ToolRun tidy = RunTool(dir_, {.program = BuiltProgram("nametidy-here.exe"),
                                      .arguments = {Utf8(folder)},
                                      .input = "y\n",
                                      .question = "[y/N] ",
                                      .while_asked = [&] {
                                        fs::remove(folder / "Cover-dsp.jpg");
                                        std::ofstream(folder / "New-dsp.mp3") << "New-dsp.mp3";
                                        fs::rename(folder / "k.mp3", away / "k.mp3");
                                      }});
  EXPECT_EQ(tidy.exit_status, 0) << tidy.out << tidy.err;
  EXPECT_NE(tidy.out.find("Rename 2 entries? [y/N] y\n"
                          "changed while you answered: Cover-dsp.jpg is gone; New-dsp.mp3 is new; "
                          "k.mp3 is gone\n"),
            std::string::npos)
      << tidy.out;
  EXPECT_NE(tidy.out.find("renamed: New-dsp.mp3 -> New.mp3 (not in the preview)\n"),
            std::string::npos)
      << tidy.out;
  EXPECT_NE(tidy.out.find("renamed: k-dsp.mp3 -> k.mp3 (the preview kept it)\n"), std::string::npos)
      << tidy.out;
  EXPECT_NE(tidy.out.find("\n3 renamed, 0 kept, 3 changed by others.\n"), std::string::npos)
      << tidy.out;
  EXPECT_EQ(EntriesIn(folder),
            (std::map<std::string, std::string>{
                {"New.mp3", "New-dsp.mp3"}, {"a.mp3", "a-dsp.mp3"}, {"k.mp3", "k-dsp.mp3"}}));
  const ToolRun undo = Here({"--undo", "--yes", Utf8(folder)});
  EXPECT_NE(undo.out.find("\n3 restored.\n"), std::string::npos) << undo.out;
  EXPECT_EQ(EntriesIn(folder), (std::map<std::string, std::string>{{"New-dsp.mp3", "New-dsp.mp3"},
                                                                   {"a-dsp.mp3", "a-dsp.mp3"},
                                                                   {"k-dsp.mp3", "k-dsp.mp3"}}));
}

// An entry listed again under its new name, as a file system may list one
// renamed while the search is open: nametidy-here-relisting's search lists
// the folder once more (Wine never does). The second visit's rename is
// told and recorded as the second rename of the same entry, and the undo
// puts the first name back, the second visit's rename undone first.
TEST_F(TidyHereTest, RecordsBothVisitsOfAnEntryListedAgain) {
  const fs::path folder = dir_ / "again";
  fs::create_directory(folder);
  std::ofstream(folder / "x-dsp-ego.mp3") << "x-dsp-ego.mp3";
  std::ofstream(folder / "m x-dsp.mp3") << "m x-dsp.mp3";
  const auto before = EntriesIn(folder);
  const ToolRun tidy = RunTool(dir_, {.program = BuiltProgram("nametidy-here-relisting.exe"),
                                      .arguments = {"--yes", Utf8(folder)}});
  EXPECT_EQ(tidy.exit_status, 0) << tidy.out << tidy.err;
  EXPECT_NE(tidy.out.find("renamed again: x-dsp.mp3 -> x.mp3 (listed again under its new name)\n"),
            std::string::npos)
      << tidy.out;
  EXPECT_NE(tidy.out.find("\n2 renamed (1 again, listed under the new name), 0 kept.\n"),
            std::string::npos)
      << tidy.out;
  EXPECT_EQ(EntriesIn(folder), (std::map<std::string, std::string>{{"x.mp3", "x-dsp-ego.mp3"},
                                                                   {"m x.mp3", "m x-dsp.mp3"}}));
  // --history gives the pass's own closing counts.
  const ToolRun history = Here({"--history", Utf8(folder)});
  EXPECT_NE(history.out.find("  2 renamed (1 again, listed under the new name), 0 kept\n"),
            std::string::npos)
      << history.out;
  const ToolRun undo = Here({"--undo", "--yes", Utf8(folder)});
  const std::size_t second = undo.out.find("\nx.mp3 -> x-dsp.mp3\n"),
                    first = undo.out.find("\nx-dsp.mp3 -> x-dsp-ego.mp3\n");
  EXPECT_NE(first, std::string::npos) << undo.out;
  EXPECT_LT(second, first) << undo.out;
  EXPECT_NE(undo.out.find("\n3 restored.\n"), std::string::npos) << undo.out;
  EXPECT_EQ(EntriesIn(folder), before);
}

// Case twins on NTFS (made from Linux through ntfs-3g, cmake/ntfs-image):
// Windows takes a-dsp.txt and A-DSP.txt to be one name, so only the first
// visited is renamed; the other's rename fails, is said to have kept its
// name, and the record holds the one rename made. The undo cannot put that
// name back, which the twin bears to Windows, and says so, naming the twin:
// it replaces nothing.
TEST_F(TidyHereTest, RecordsOneRenameOfCaseTwinsOnNtfs) {
  const fs::path twins = ScratchBase() / "case-twins";
  if (!fs::exists(ScratchBase() / "nametidy-ntfs"))
    GTEST_SKIP() << "needs the NTFS image that CTest mounts as root";
  ASSERT_EQ(EntriesIn(twins).size(), 2u) << "made afresh for each run";
  // ntfs-3g lets every user write to the image (Wine shows Everyone allowed
  // to write): no record is kept there, and nothing renamed.
  const ToolRun refused = Here({"--yes", Utf8(twins)});
  EXPECT_EQ(refused.exit_status, 2) << refused.out;
  EXPECT_NE(refused.err.find("may be written by S-1-1-0 (Everyone); nothing renamed"),
            std::string::npos)
      << refused.err;
  const ScratchDir state("nametidy-state", fs::temp_directory_path());
  const ScopedVariable private_app_data(L"LOCALAPPDATA", state.path().wstring());
  const ToolRun tidy = Here({"--yes", Utf8(twins)});
  EXPECT_EQ(tidy.exit_status, 0) << tidy.out << tidy.err;
  const auto after = EntriesIn(twins);
  EXPECT_EQ(after.size(), 2u);
  std::string renamed;  // the old name of the one renamed
  for (const auto& [name, contents] : after)
    if (name != contents) renamed += contents;
  EXPECT_TRUE(renamed == "a-dsp.txt" || renamed == "A-DSP.txt") << renamed;
  EXPECT_NE(tidy.out.find("\n1 renamed, 1 kept.\n"), std::string::npos) << tidy.out;
  const ToolRun history = Here({"--history", Utf8(twins)});
  EXPECT_NE(history.out.find("  1 renamed, 1 kept\n"), std::string::npos) << history.out;
  const ToolRun undo = Here({"--undo", "--yes", Utf8(twins)});
  // The twin bears the old name to Windows, and is named as it bears it.
  const std::string twin = renamed == "a-dsp.txt" ? "A-DSP.txt" : "a-dsp.txt";
  EXPECT_NE(undo.out.find("not restored: " + renamed + " (" + twin + " is taken)\n"),
            std::string::npos)
      << undo.out;
  EXPECT_EQ(EntriesIn(twins), after);
}

// Moves `from` to `to` as a Linux program would, past Windows' guard on
// a process's working folder: mv run as the Unix program it is, which Wine
// starts for a Windows program. False where it cannot (not under Wine).
bool MoveFromLinux(const fs::path& from, const fs::path& to) {
  char unix_from[4096], unix_to[4096];
  using ToUnix = char*(__cdecl*)(const wchar_t*);
  const auto to_unix = reinterpret_cast<ToUnix>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
  if (to_unix == nullptr) return false;
  // `to` is not there yet: its folder is, and Wine names only what is.
  char* made_from = to_unix(from.wstring().c_str());
  char* made_to = to_unix(to.parent_path().wstring().c_str());
  if (made_from == nullptr || made_to == nullptr) return false;
  std::snprintf(unix_from, sizeof unix_from, "%s", made_from);
  std::snprintf(unix_to, sizeof unix_to, "%s/%s", made_to, to.filename().string().c_str());
  HeapFree(GetProcessHeap(), 0, made_from);
  HeapFree(GetProcessHeap(), 0, made_to);
  std::string command = std::string("Z:\\bin\\mv \"") + unix_from + "\" \"" + unix_to + "\"";
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process))
    return false;
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  // Wine's handle of a Unix program tells neither its end nor its status:
  // what it did is waited for.
  for (int tries = 0; tries < 100; ++tries) {
    if (fs::exists(to) && !fs::exists(from)) return true;
    Sleep(50);
  }
  return false;
}

// The folder moved from the Linux side, and another made at its path, while
// the question of a pass or an undo waited: Wine takes names by the path,
// so that the pass would tidy the new folder and file its record under the
// old. Nothing is renamed in either, and nametidy-here says why, status 2.
TEST_F(TidyHereTest, RenamesNothingWhereTheFolderWasSwappedWhileTheQuestionWaited) {
  for (const bool undo : {false, true}) {
    const fs::path folder = dir_ / (undo ? "undone" : "tidied"), away = dir_ / "away";
    fs::create_directory(folder);
    std::ofstream(folder / "a-dsp.mp3") << "a-dsp.mp3";
    if (undo) {
      ASSERT_EQ(Here({"--yes", Utf8(folder)}).exit_status, 0);
    }
    const auto before = EntriesIn(folder);
    bool moved = false;
    std::vector<std::string> arguments = {Utf8(folder)};
    if (undo) arguments.insert(arguments.begin(), "--undo");
    const ToolRun run = RunTool(dir_, {.program = BuiltProgram("nametidy-here.exe"),
                                       .arguments = arguments,
                                       .input = "y\n",
                                       .question = "[y/N] ",
                                       .while_asked = [&] {
                                         moved = MoveFromLinux(folder, away);
                                         if (!moved) return;
                                         fs::create_directory(folder);
                                         std::ofstream(folder / "b-dsp.mp3") << "b-dsp.mp3";
                                         std::ofstream(folder / "a.mp3") << "another a.mp3";
                                       }});
    if (!moved) GTEST_SKIP() << "cannot move a folder from the Linux side here";
    EXPECT_EQ(run.exit_status, 2) << run.out << run.err;
    EXPECT_NE(run.err.find("no longer names the folder shown"), std::string::npos) << run.err;
    EXPECT_EQ(EntriesIn(away), before);
    EXPECT_EQ(EntriesIn(folder), (std::map<std::string, std::string>{{"b-dsp.mp3", "b-dsp.mp3"},
                                                                     {"a.mp3", "another a.mp3"}}));
    fs::remove_all(away);
  }
}

// Q r-dsp.mp3 gives up its name first, and q_R-dsp-ego.mp3 takes it under
// another case (q R-dsp.mp3), which Windows takes for the same name. The
// undo frees it for Q r.mp3's rename back by its own first step, under any
// case, and so puts both names back.
TEST_F(TidyHereTest, UndoFreesANameUnderAnyCase) {
  // The pass makes both renames only where the folder lists Q r-dsp.mp3
  // first: the names are tried until it does.
  for (int attempt = 0; attempt < 20; ++attempt) {
    const fs::path folder = dir_ / ("twins" + std::to_string(attempt));
    fs::create_directory(folder);
    const std::string number = std::to_string(attempt);
    const std::string first = std::string("Q").append(number).append(" r-dsp.mp3"),
                      second = std::string("q").append(number).append("_R-dsp-ego.mp3");
    std::ofstream(folder / second) << second;
    std::ofstream(folder / first) << first;
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileW((folder / "*").wstring().c_str(), &found);
    std::vector<std::wstring> order;
    do order.emplace_back(found.cFileName);
    while (FindNextFileW(search, &found));
    FindClose(search);
    const auto at = [&](const std::string& name) {
      return std::find(order.begin(), order.end(), fs::path(name).wstring()) - order.begin();
    };
    if (at(first) > at(second)) continue;
    const auto before = EntriesIn(folder);
    const ToolRun tidy = Here({"--yes", Utf8(folder)});
    ASSERT_NE(tidy.out.find("\n2 renamed, 0 kept.\n"), std::string::npos) << tidy.out;
    const ToolRun undo = Here({"--undo", "--yes", Utf8(folder)});
    EXPECT_NE(undo.out.find("\n2 restored.\n"), std::string::npos) << undo.out;
    EXPECT_EQ(undo.out.find("not restored"), std::string::npos) << undo.out;
    EXPECT_EQ(EntriesIn(folder), before);
    return;
  }
  GTEST_SKIP() << "the folder never listed the first name first";
}

// How many entries of `folder` are renamed: no longer ending in -dsp.mp3.
std::size_t RenamedIn(const fs::path& folder) {
  std::size_t renamed = 0;
  for (const auto& entry : fs::directory_iterator(folder))
    renamed += entry.path().filename().string().ends_with("-dsp.mp3") ? 0 : 1;
  return renamed;
}

// A pass under way in a console: Ctrl+C, sent as the console sends it
// (GenerateConsoleCtrlEvent, which Wine supports), stops it after the
// rename in hand; it says so, exits 130, --history says stopped, and the
// undo puts every name back. (A window closed, which Wine cannot show, is
// the stop handler's own test, platform/stop_win32_test.cc; the progress
// line in a console, e2e/console_progress_test.sh.)
TEST_F(TidyHereTest, StopsAtCtrlCAfterTheRenameInHand) {
  const fs::path many = dir_ / "many";
  fs::create_directory(many);
  constexpr std::size_t kFiles = 1500;
  for (std::size_t i = 0; i < kFiles; ++i)
    std::ofstream(many / ("Track_" + std::to_string(i) + "-dsp.mp3")) << i;
  // A console of this test's own, which the pass shares, so that the
  // Ctrl+C reaches no other process.
  FreeConsole();
  ASSERT_TRUE(AllocConsole()) << GetLastError();
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  const fs::path out_path = dir_ / "pass.out";
  const HANDLE out =
      CreateFileW(out_path.wstring().c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  &inherit, CREATE_ALWAYS, 0, nullptr);
  std::wstring command = L"\"" + BuiltProgram("nametidy-here.exe").wstring() +
                         L"\" --yes --quiet \"" + many.wstring() + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = INVALID_HANDLE_VALUE;
  startup.hStdOutput = out;
  startup.hStdError = out;
  PROCESS_INFORMATION process{};
  ASSERT_TRUE(CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                             dir_.wstring().c_str(), &startup, &process))
      << GetLastError();
  CloseHandle(out);
  for (int tries = 0; tries < 600 && RenamedIn(many) < 20; ++tries) Sleep(50);
  SetConsoleCtrlHandler(nullptr, TRUE);  // the Ctrl+C is the pass's, not this test's
  const bool sent = GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
  if (WaitForSingleObject(process.hProcess, 60000) != WAIT_OBJECT_0)
    TerminateProcess(process.hProcess, 1);
  SetConsoleCtrlHandler(nullptr, FALSE);
  DWORD status = 0;
  GetExitCodeProcess(process.hProcess, &status);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  std::ifstream out_file(out_path, std::ios::binary);
  const std::string said{std::istreambuf_iterator<char>(out_file), {}};
  ASSERT_TRUE(sent) << "GenerateConsoleCtrlEvent failed: error " << GetLastError();
  const std::size_t renamed = RenamedIn(many);
  EXPECT_GT(renamed, 0u);
  EXPECT_LT(renamed, kFiles) << "the stop came after the pass's end";
  EXPECT_EQ(status, 130u) << said;
  EXPECT_NE(said.find(std::to_string(renamed) + " renamed, "), std::string::npos) << said;
  EXPECT_NE(said.find("; stopped as asked."), std::string::npos) << said;
  EXPECT_NE(said.find("nametidy-here --undo puts the names back."), std::string::npos) << said;
  const ToolRun history = Here({"--history", Utf8(many)});
  EXPECT_NE(history.out.find(std::to_string(renamed) + " renamed, "), std::string::npos)
      << history.out;
  EXPECT_NE(history.out.find(", stopped\n"), std::string::npos) << history.out;
  const ToolRun undo = Here({"--undo", "--yes", Utf8(many)});
  EXPECT_EQ(undo.exit_status, 0) << undo.out << undo.err;
  EXPECT_EQ(RenamedIn(many), 0u);
}

// A folder whose path is longer than MAX_PATH: the pass and the undo work
// there (as under Wine), or nametidy-here says plainly why it cannot (as
// Windows, for a program without longPathAware in its manifest), and
// renames nothing.
TEST_F(TidyHereTest, TidiesAFolderLongerThanMaxPathOrSaysWhyNot) {
  fs::path folder = dir_;
  while (folder.wstring().size() <= MAX_PATH) folder /= "a-folder-with-a-rather-long-name";
  fs::create_directories(folder);
  std::ofstream(folder / "a_b.mp3") << "a_b.mp3";
  const ToolRun tidy = Here({"--yes", Utf8(folder)});
  if (tidy.exit_status == 2) {
    EXPECT_NE(tidy.err.find("longer than the 258 characters that Windows lets nametidy work in"),
              std::string::npos)
        << tidy.err;
    EXPECT_TRUE(fs::exists(folder / "a_b.mp3"));
    return;
  }
  EXPECT_EQ(tidy.exit_status, 0) << tidy.out << tidy.err;
  EXPECT_NE(tidy.out.find("\n1 renamed, 0 kept.\n"), std::string::npos) << tidy.out;
  EXPECT_TRUE(fs::exists(folder / "a b.mp3"));
  const ToolRun undo = Here({"--undo", "--yes", Utf8(folder)});
  EXPECT_NE(undo.out.find("\n1 restored.\n"), std::string::npos) << undo.out;
  EXPECT_TRUE(fs::exists(folder / "a_b.mp3"));
}

}  // namespace
