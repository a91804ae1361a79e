// SPDX-License-Identifier: MIT
// End-to-end tests of the pass and the preview in the ANSI code pages of
// Windows releases that ignore the programs' UTF-8 manifest (before 10
// 1903). Such a release is acted out by copies of the programs whose
// manifest names no code page: they then get the locale's, as there.
// CTest pins the locale for each test (NAMETIDY_EXPECT_ACP says which code
// page it makes); run alone, a test that needs one is skipped.
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>

#include "preview_records.h"
#include "tool_test_fixture.h"
#include "windows_text.h"

namespace fs = std::filesystem;

namespace {

// A copy in `dir` of the program `name` whose manifest names no code page:
// the five bytes "UTF-8" of its activeCodePage become "xxxxx", so that the
// resource keeps its length and stays valid.
fs::path WithoutUtf8Manifest(const char* name, const fs::path& dir) {
  std::ifstream in(BuiltProgram(name), std::ios::binary);
  std::string image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string from = ">UTF-8</activeCodePage>", to = ">xxxxx</activeCodePage>";
  const std::size_t at = image.find(from);
  EXPECT_NE(at, std::string::npos) << name << " has no UTF-8 manifest";
  EXPECT_EQ(image.find(from, at + 1), std::string::npos);
  if (at != std::string::npos) image.replace(at, from.size(), to);
  const fs::path copy = dir / (std::string("legacy-") + name);
  std::ofstream(copy, std::ios::binary) << image;
  return copy;
}

// `name` (UTF-8) as the byte-string calls give it in `code_page`: each
// character the code page lacks as its look-alike or '?'.
std::string InCodePage(const std::string& name, unsigned code_page) {
  const Converted<std::wstring> wide = WideFromUtf8(name);
  EXPECT_TRUE(wide && !wide.used_default) << "not UTF-8: " << testing::PrintToString(name);
  const Converted<std::string> bytes = AnsiFromWide(wide.text, Fit::kBestFit, code_page);
  EXPECT_TRUE(bytes) << "not written in code page " << code_page << ": " << bytes.error;
  return bytes.text;
}

// The code page that `probe` reports, run in `dir`.
unsigned CodePageOf(const fs::path& probe, const fs::path& dir) {
  return static_cast<unsigned>(std::atoi(RunTool(dir, {.program = probe}).out.c_str()));
}

// The code page that CTest's locale gives this test, or 0 where it was run
// without one.
unsigned ExpectedCodePage() {
  const char* expected = std::getenv("NAMETIDY_EXPECT_ACP");
  return expected != nullptr ? static_cast<unsigned>(std::atoi(expected)) : 0;
}

// A folder `cwd` to tidy inside the scratch directory, beside an entry of
// the scratch directory and above one of its own subfolder `sub`: each of
// those has a name that best fit turns into a path from `cwd` to it.
class CodePageTest : public PreviewTest {
 protected:
  void SetUp() override {
    programs_ = dir_ / "programs";
    fs::create_directory(programs_);
    std::ofstream(EntryPath(dir_, "p-dsp.txt")) << "outside";
    cwd_ = dir_ / "cwd";
    fs::create_directory(cwd_);
    fs::create_directory(cwd_ / "sub");
    std::ofstream(cwd_ / "sub" / "b-dsp.txt") << "inside sub";
  }

  // Every entry of the scratch directory, the folder to tidy and its
  // subfolder, each as a path from the scratch directory, with contents.
  std::map<std::string, std::string> AllEntries() const {
    std::map<std::string, std::string> entries;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(dir_)) {
      if (entry.path().parent_path() == programs_ || entry.path() == programs_) continue;
      const std::u8string path = fs::relative(entry.path(), dir_).generic_u8string();
      entries[std::string(path.begin(), path.end())] =
          entry.is_directory() ? "<dir>" : FileContents(entry.path());
    }
    return entries;
  }

  // The pass in `cwd_` by the programs `preview` and `pass`, which run in
  // `code_page`, and the preview's promise checked on it.
  std::map<std::string, std::string> TidyFolder(const fs::path& preview, const fs::path& pass,
                                                unsigned code_page) {
    return ExpectThePassToKeepThePromise(
        {"sub"}, preview, pass, cwd_,
        [code_page](const std::string& name) { return InCodePage(name, code_page); });
  }

  fs::path programs_, cwd_;
};

// U+FF3C FULLWIDTH REVERSE SOLIDUS, U+FF1A FULLWIDTH COLON, U+FF0A
// FULLWIDTH ASTERISK, in UTF-8.
const std::string kBackslash = "\xef\xbc\xbc", kColon = "\xef\xbc\x9a", kStar = "\xef\xbc\x8a";

TEST_F(CodePageTest, NeverRenamesOutsideTheFolderOnALegacyCodePage) {
  if (ExpectedCodePage() != 1252) GTEST_SKIP() << "run by CTest, which sets the locale";
  const fs::path probe = WithoutUtf8Manifest("code_page_probe.exe", programs_);
  ASSERT_EQ(CodePageOf(probe, cwd_), 1252u);
  // Best fit lists these as ..\p-dsp.txt, sub\b-dsp.txt, C:\x-dsp.txt and
  // q*-dsp.txt: a path to the scratch directory's entry, to the one in
  // sub, to one at the root of drive C:, and a wildcard.
  for (const std::string& name : {".." + kBackslash + "p-dsp.txt", "sub" + kBackslash + "b-dsp.txt",
                                  "C" + kColon + kBackslash + "x-dsp.txt", "q" + kStar + "-dsp.txt",
                                  std::string("plain-dsp.txt"), std::string("caf\xc3\xa9-dsp.txt")})
    std::ofstream(EntryPath(cwd_, name), std::ios::binary) << name;
  const fs::path root_entry = "C:\\x-dsp.txt", root_cleaned = "C:\\x.txt";
  const bool made_root_entry = !fs::exists(root_entry) && std::ofstream(root_entry).good();
  const bool had_root_cleaned = fs::exists(root_cleaned);
  const auto before = AllEntries();

  const auto promised = TidyFolder(WithoutUtf8Manifest("nametidy-preview.exe", programs_),
                                   WithoutUtf8Manifest("nametidy.exe", programs_), 1252);

  auto expected = before;
  expected.erase("cwd/plain-dsp.txt");
  expected["cwd/plain.txt"] = "plain-dsp.txt";
  expected.erase("cwd/caf\xc3\xa9-dsp.txt");  // Windows-1252 has e acute
  expected["cwd/caf\xc3\xa9.txt"] = "caf\xc3\xa9-dsp.txt";
  EXPECT_EQ(AllEntries(), expected);
  EXPECT_EQ(promised.size(), 6u);
  if (made_root_entry) {
    EXPECT_TRUE(fs::exists(root_entry));
    EXPECT_EQ(fs::exists(root_cleaned), had_root_cleaned);
    fs::remove(root_entry);
    if (!had_root_cleaned) fs::remove(root_cleaned);
  }
}

TEST_F(CodePageTest, KeepsNamesWithNoExactFormAndForeseesWhatTheirLookAlikesRename) {
  if (ExpectedCodePage() != 1252) GTEST_SKIP() << "run by CTest, which sets the locale";
  // Best fit lists U+0100 as A, U+FF21 as A and U+03A9 as O: no entry bears
  // A_b.mp3 or O-dsp.txt, but A-dsp.txt is another entry's name, and the
  // visit of FULLWIDTH A-dsp.txt renames that entry, whichever comes first.
  const std::string macron = "\xc4\x80_b.mp3", fullwidth = "\xef\xbc\xa1-dsp.txt",
                    omega = "\xce\xa9-dsp.txt";
  for (const std::string& name : {macron, fullwidth, omega, std::string("A-dsp.txt")})
    std::ofstream(EntryPath(cwd_, name), std::ios::binary) << name;
  const fs::path preview = WithoutUtf8Manifest("nametidy-preview.exe", programs_);
  const ToolRun shown = RunTool(cwd_, {.preview = true, .program = preview});
  EXPECT_EQ(shown.exit_status, 0);
  const std::vector<std::string> lines = Lines(shown.out);
  for (const std::string& line : {"kept: " + macron + " (no exact form in code page 1252)",
                                  "kept: " + omega + " (no exact form in code page 1252)"})
    EXPECT_NE(std::ranges::find(lines, line), lines.end()) << line << "\n" << shown.out;
  const ToolRun records_run =
      RunTool(cwd_, {.preview = true, .program = preview, .arguments = {"--null"}});
  const std::vector<Record> records = Records(records_run.out);
  const ToolRun pass = RunTool(cwd_, {.program = WithoutUtf8Manifest("nametidy.exe", programs_)});
  EXPECT_EQ(pass.exit_status, 0);

  // What the pass did: only A-dsp.txt renamed.
  const auto entries = AllEntries();
  EXPECT_EQ(entries, (std::map<std::string, std::string>{
                         {"cwd", "<dir>"},
                         {"cwd/sub", "<dir>"},
                         {"cwd/sub/b-dsp.txt", "inside sub"},
                         {"cwd/" + macron, macron},
                         {"cwd/" + fullwidth, fullwidth},
                         {"cwd/" + omega, omega},
                         {"cwd/A.txt", "A-dsp.txt"},
                         {"p-dsp.txt", "outside"},
                     }));
  // What the records promised: the same, the three kept under their
  // look-alikes, as the pass's search yields them.
  std::multiset<std::string> promised;
  for (const Record& record : records)
    promised.insert(record.kind + " " + record.from + " " + record.to);
  EXPECT_EQ(promised,
            (std::multiset<std::string>{"kept A_b.mp3 A b.mp3", "kept O-dsp.txt O.txt",
                                        "kept A-dsp.txt A.txt", "rename A-dsp.txt A.txt"}));
}

TEST_F(CodePageTest, CleansNamesWhoseTrailBytesAreBackslashes) {
  if (ExpectedCodePage() != 932) GTEST_SKIP() << "run by CTest, which sets the locale";
  const fs::path probe = WithoutUtf8Manifest("code_page_probe.exe", programs_);
  ASSERT_EQ(CodePageOf(probe, cwd_), 932u);
  // KATAKANA SO is 83 5C in code page 932 and HYOU 95 5C: their second
  // bytes are those of '\\', and they are cleaned like any name. The
  // fullwidth reverse solidus is 81 5F there, whose second byte is that of
  // '_': the cleaning would break it, so that entry keeps its name.
  const std::string so = "\xe3\x82\xbd", hyou = "\xe8\xa1\xa8";
  const std::string broken = ".." + kBackslash + "p-dsp.txt";
  for (const std::string& name : {so + "-dsp.txt", hyou + "_bpm.txt", broken})
    std::ofstream(EntryPath(cwd_, name), std::ios::binary) << name;
  const auto promised = TidyFolder(WithoutUtf8Manifest("nametidy-preview.exe", programs_),
                                   WithoutUtf8Manifest("nametidy.exe", programs_), 932);
  EXPECT_EQ(promised,
            (std::map<std::string, std::string>{
                {so + "-dsp.txt", "rename"}, {hyou + "_bpm.txt", "rename"}, {broken, "kept"}}));
  const auto entries = AllEntries();
  EXPECT_EQ(entries.at("cwd/" + so + ".txt"), so + "-dsp.txt");
  EXPECT_EQ(entries.at("cwd/" + hyou + ".txt"), hyou + "_bpm.txt");
  EXPECT_EQ(entries.at("cwd/" + broken), broken);
  EXPECT_EQ(entries.at("p-dsp.txt"), "outside");
}

TEST_F(CodePageTest, CleansFullwidthNamesWhereTheCodePageIsUtf8) {
  ASSERT_EQ(CodePageOf(BuiltProgram("code_page_probe.exe"), cwd_), 65001u);
  const std::vector<std::string> names = {".." + kBackslash + "p-dsp.txt",
                                          "sub" + kBackslash + "b-dsp.txt",
                                          "C" + kColon + kBackslash + "x-dsp.txt"};
  for (const std::string& name : names)
    std::ofstream(EntryPath(cwd_, name), std::ios::binary) << name;
  const auto promised = TidyFolder({}, {}, CP_UTF8);
  EXPECT_EQ(promised.size(), 3u);
  const auto entries = AllEntries();
  for (const std::string& name : names) {
    const std::string cleaned = name.substr(0, name.size() - 8) + ".txt";
    EXPECT_TRUE(entries.contains("cwd/" + cleaned)) << cleaned;
  }
  EXPECT_EQ(entries.at("p-dsp.txt"), "outside");
  EXPECT_EQ(entries.at("cwd/sub/b-dsp.txt"), "inside sub");
}

// nametidy-here on a legacy code page: its pass, in process, is the pass of
// nametidy.exe there, and it records only what that pass renamed. FULLWIDTH
// A-dsp.txt and OMEGA-dsp.txt are listed as A-dsp.txt and O-dsp.txt, which
// name no entry: neither is renamed, and neither is recorded.
TEST_F(CodePageTest, NametidyHereRecordsOnlyWhatItRenamedOnALegacyCodePage) {
  if (ExpectedCodePage() != 1252) GTEST_SKIP() << "run by CTest, which sets the locale";
  const std::string fullwidth = "\xef\xbc\xa1-dsp.txt", omega = "\xce\xa9-dsp.txt";
  for (const std::string& name : {fullwidth, omega, std::string("plain-dsp.txt")})
    std::ofstream(EntryPath(cwd_, name), std::ios::binary) << name;
  // A name the code page holds, renamed: shown as the kept lines show names.
  const std::string cafe = "Caf\xc3\xa9_bpm.mp3";
  std::ofstream(EntryPath(cwd_, cafe), std::ios::binary) << cafe;
  const fs::path appdata = dir_ / "appdata";
  fs::create_directory(appdata);
  SetEnvironmentVariableW(L"LOCALAPPDATA", appdata.c_str());
  const fs::path here = WithoutUtf8Manifest("nametidy-here.exe", programs_);
  const ToolRun tidy = RunTool(cwd_, {.program = here, .arguments = {"--yes"}});
  const ToolRun history = RunTool(cwd_, {.program = here, .arguments = {"--history"}});
  const ToolRun undo = RunTool(cwd_, {.program = here, .arguments = {"--undo"}, .input = "n\n"});
  SetEnvironmentVariableW(L"LOCALAPPDATA", nullptr);
  EXPECT_EQ(tidy.exit_status, 0) << tidy.out << tidy.err;
  // Its preview is nametidy-preview's there (sub is clean): neither is promised.
  for (const std::string& name : {fullwidth, omega})
    EXPECT_NE(tidy.out.find("kept: " + name + " (no exact form in code page 1252)\n"),
              std::string::npos)
        << tidy.out;
  EXPECT_NE(tidy.out.find("2 would be renamed, 2 kept, 1 already clean\n"), std::string::npos)
      << tidy.out;
  EXPECT_NE(tidy.out.find("\nCaf\xc3\xa9_bpm.mp3 -> Caf\xc3\xa9.mp3\n"), std::string::npos)
      << tidy.out;
  EXPECT_NE(tidy.out.find("\n2 renamed, 2 kept.\n"), std::string::npos) << tidy.out;
  EXPECT_TRUE(fs::exists(EntryPath(cwd_, fullwidth)));
  EXPECT_TRUE(fs::exists(EntryPath(cwd_, omega)));
  EXPECT_TRUE(fs::exists(cwd_ / "plain.txt"));
  EXPECT_NE(history.out.find("  2 renamed, 2 kept\n"), std::string::npos) << history.out;
  // What the undo would restore: the renames made.
  EXPECT_NE(undo.out.find("\nplain.txt -> plain-dsp.txt\n"), std::string::npos) << undo.out;
  EXPECT_NE(undo.out.find("\nRestore 2 names? [y/N] "), std::string::npos) << undo.out;
  EXPECT_EQ(undo.exit_status, 1);
}

// FULLWIDTH A-dsp.txt beside a real A-dsp.txt: the search lists both as
// A-dsp.txt, and the pass renames the real one once. The closing counts are
// the preview's, counted by entry, and the second visit of that name, which
// finds it gone, is no entry kept. (sub, the fixture's, is clean.)
TEST_F(CodePageTest, NametidyHereCountsALookAlikeBesideTheNameItLooksLike) {
  if (ExpectedCodePage() != 1252) GTEST_SKIP() << "run by CTest, which sets the locale";
  const std::string fullwidth = "\xef\xbc\xa1-dsp.txt";
  for (const std::string& name : {fullwidth, std::string("A-dsp.txt")})
    std::ofstream(EntryPath(cwd_, name), std::ios::binary) << name;
  const fs::path appdata = dir_ / "appdata";
  fs::create_directory(appdata);
  SetEnvironmentVariableW(L"LOCALAPPDATA", appdata.c_str());
  const ToolRun tidy = RunTool(
      cwd_,
      {.program = WithoutUtf8Manifest("nametidy-here.exe", programs_), .arguments = {"--yes"}});
  SetEnvironmentVariableW(L"LOCALAPPDATA", nullptr);
  EXPECT_EQ(tidy.exit_status, 0) << tidy.out << tidy.err;
  EXPECT_NE(tidy.out.find("1 would be renamed, 1 kept, 1 already clean\n"), std::string::npos)
      << tidy.out;
  EXPECT_NE(tidy.out.find("\n1 renamed, 1 kept.\n"), std::string::npos) << tidy.out;
  EXPECT_EQ(tidy.out.find("kept: A-dsp.txt ("), std::string::npos) << tidy.out;
  EXPECT_TRUE(fs::exists(EntryPath(cwd_, fullwidth)));
  EXPECT_TRUE(fs::exists(cwd_ / "A.txt"));
}

// A tree's run on a legacy code page never goes into a folder by a name
// the code page cannot spell: best fit lists x\..\..\Outside (fullwidth
// backslashes) as a path out of the tree, to a folder of tagged names. Its
// preview and its run each say so, and rename nothing outside.
TEST_F(CodePageTest, ATreeRunGoesIntoNoFolderByALookAlikeOnALegacyCodePage) {
  if (ExpectedCodePage() != 1252) GTEST_SKIP() << "run by CTest, which sets the locale";
  const std::string look_alike =
      "x" + kBackslash + ".." + kBackslash + ".." + kBackslash + "Outside";
  fs::create_directory(EntryPath(cwd_, look_alike));
  fs::create_directory(dir_ / "Outside");
  std::ofstream(dir_ / "Outside" / "o-dsp.txt") << "outside";
  std::ofstream(cwd_ / "a-dsp.txt") << "a";
  const fs::path appdata = dir_ / "appdata";
  fs::create_directory(appdata);
  SetEnvironmentVariableW(L"LOCALAPPDATA", appdata.c_str());
  const fs::path here = WithoutUtf8Manifest("nametidy-here.exe", programs_);
  const ToolRun preview = RunTool(cwd_, {.program = here, .arguments = {"--preview", "-r"}});
  const ToolRun run = RunTool(cwd_, {.program = here, .arguments = {"--yes", "-r"}});
  SetEnvironmentVariableW(L"LOCALAPPDATA", nullptr);
  for (const ToolRun* told : {&preview, &run})
    EXPECT_NE(told->err.find("not gone into "), std::string::npos) << told->out << told->err;
  EXPECT_EQ(run.exit_status, 3) << run.out << run.err;
  EXPECT_TRUE(fs::exists(dir_ / "Outside" / "o-dsp.txt"));
  EXPECT_TRUE(fs::exists(cwd_ / "a.txt"));
  EXPECT_TRUE(fs::exists(cwd_ / "sub" / "b.txt"));
}

}  // namespace
