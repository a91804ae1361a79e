// SPDX-License-Identifier: MIT
// End-to-end tests of an installed nametidy, in the Wine prefix that the
// installer's test (installer/installer_test.sh) installs it into: the
// files, PATH, the Installed apps entry, and the Explorer verbs, started as
// Explorer starts them. Elsewhere they are skipped.
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "tool_test_fixture.h"
#include "version_info_win32.h"
#include "windows_text.h"

namespace fs = std::filesystem;

namespace {

// The value `name` of HKCU\`key`, as stored (variables not expanded), or
// "(none)".
std::wstring Value(const std::wstring& key, const wchar_t* name) {
  DWORD size = 0;
  const DWORD kinds = RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND;
  if (RegGetValueW(HKEY_CURRENT_USER, key.c_str(), name, kinds, nullptr, nullptr, &size) !=
      ERROR_SUCCESS)
    return L"(none)";
  std::wstring text(size / sizeof(wchar_t), L'\0');
  RegGetValueW(HKEY_CURRENT_USER, key.c_str(), name, kinds, nullptr, text.data(), &size);
  text.resize(size / sizeof(wchar_t));
  while (!text.empty() && text.back() == L'\0') text.pop_back();
  return text;
}

std::wstring Variable(const wchar_t* name) {
  wchar_t value[32768];
  const DWORD length = GetEnvironmentVariableW(name, value, 32768);
  return length > 0 && length < 32768 ? std::wstring(value, length) : L"";
}

std::wstring Wide(const std::string& utf8) {
  const Converted<std::wstring> wide = WideFromUtf8(utf8);
  EXPECT_TRUE(wide && !wide.used_default) << "not UTF-8: " << testing::PrintToString(utf8);
  return wide.text;
}

const std::wstring kFolderVerbs = L"Software\\Classes\\Directory\\shell\\";
const std::wstring kBackgroundVerbs = L"Software\\Classes\\Directory\\Background\\shell\\";

class InstalledTest : public ToolTest {
 protected:
  void SetUp() override {
    if (std::getenv("NAMETIDY_INSTALLED") == nullptr)
      GTEST_SKIP() << "run by installer/installer_test.sh, after the installer";
  }

  // Runs the verb `verb` (a key under `verbs`) as Explorer does: the
  // command line from the registry, with `placeholder` replaced by
  // `folder`, started without a shell; `input` on its standard input.
  // Returns its standard output.
  std::string RunVerb(const std::wstring& verbs, const wchar_t* verb, const wchar_t* placeholder,
                      const std::wstring& folder, const std::string& input) {
    std::wstring command = Value(verbs + verb + L"\\command", L"");
    const std::size_t at = command.find(placeholder);
    EXPECT_NE(at, std::wstring::npos) << "no placeholder in the command";
    if (at == std::wstring::npos) return {};
    command.replace(at, 2, folder);
    const fs::path in = dir_ / "verb.in", out = dir_ / "verb.out";
    std::ofstream(in, std::ios::binary) << input;
    SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = CreateFileW(in.c_str(), GENERIC_READ, FILE_SHARE_READ, &inheritable,
                                    OPEN_EXISTING, 0, nullptr);
    startup.hStdOutput = CreateFileW(out.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inheritable,
                                     CREATE_ALWAYS, 0, nullptr);
    startup.hStdError = startup.hStdOutput;
    PROCESS_INFORMATION process{};
    EXPECT_TRUE(CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                               &startup, &process));
    WaitForSingleObject(process.hProcess, INFINITE);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    CloseHandle(startup.hStdInput);
    CloseHandle(startup.hStdOutput);
    return FileContents(out);
  }
};

// The installer, built beside the tests, says what it is in Properties too.
TEST_F(InstalledTest, InstallerSaysWhatItIsInProperties) {
  const std::wstring version = ProjectVersion();
  const std::wstring setup = BesideTests(L"nametidy-" + version + L"-win64-setup.exe");
  ASSERT_TRUE(fs::exists(setup));
  EXPECT_EQ(VersionString(setup, L"FileVersion"), version);
  EXPECT_EQ(VersionString(setup, L"ProductVersion"), version);
  EXPECT_EQ(VersionString(setup, L"ProductName"), L"nametidy");
  EXPECT_EQ(VersionString(setup, L"FileDescription"), L"nametidy " + version + L" setup");
  EXPECT_NE(VersionString(setup, L"LegalCopyright").find(L"The nametidy authors"),
            std::wstring::npos);
}

TEST_F(InstalledTest, PutsItsFilesAndEntriesInPlace) {
  const std::wstring dir = Variable(L"LOCALAPPDATA") + L"\\Programs\\nametidy";
  for (const wchar_t* file : {L"nametidy.exe", L"nametidy-preview.exe", L"nametidy-here.exe",
                              L"nametidy-path.exe", L"LICENSE", L"README.txt", L"nametidy.html",
                              L"nametidy-preview.html", L"nametidy-here.html", L"uninstall.exe"})
    EXPECT_TRUE(fs::exists(fs::path(dir) / file)) << fs::path(file).string();
  // PATH: the entries set before, whole, and the folder once, however many
  // installs.
  EXPECT_EQ(Value(L"Environment", L"Path"), Variable(L"NAMETIDY_PATH_BEFORE") + L";" + dir);
  const std::wstring key = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\nametidy";
  EXPECT_EQ(Value(key, L"DisplayName"), L"nametidy");
  EXPECT_EQ(Value(key, L"DisplayVersion"), Wide(NAMETIDY_VERSION));
  EXPECT_EQ(Value(key, L"Publisher"), L"The nametidy authors");
  EXPECT_EQ(Value(key, L"InstallLocation"), dir);
  EXPECT_EQ(Value(key, L"DisplayIcon"), dir + L"\\nametidy.exe");
  EXPECT_EQ(Value(key, L"Readme"), dir + L"\\README.txt");
  EXPECT_EQ(Value(key, L"HelpLink"), L"(none)");  // an address of a support site: none
  EXPECT_EQ(Value(key, L"UninstallString"), L"\"" + dir + L"\\uninstall.exe\"");
  EXPECT_EQ(Value(key, L"QuietUninstallString"), L"\"" + dir + L"\\uninstall.exe\" /S");
  DWORD size_kb = 0, bytes = sizeof size_kb;
  EXPECT_EQ(RegGetValueW(HKEY_CURRENT_USER, key.c_str(), L"EstimatedSize", RRF_RT_REG_DWORD,
                         nullptr, &size_kb, &bytes),
            ERROR_SUCCESS);
  EXPECT_GT(size_kb, 100u);
  // The verbs, on a folder and on a folder's background.
  for (const auto& [verbs, placeholder] :
       {std::pair{kFolderVerbs, L"%1"}, std::pair{kBackgroundVerbs, L"%V"}}) {
    EXPECT_EQ(Value(verbs + L"nametidy.preview", L""), L"Preview name tidying");
    EXPECT_EQ(Value(verbs + L"nametidy.tidy", L""), L"Tidy names\u2026");
    EXPECT_EQ(Value(verbs + L"nametidy.tree", L""),
              L"Tidy names in this folder and its subfolders\u2026");
    EXPECT_EQ(Value(verbs + L"nametidy.undo", L""), L"Undo name tidying");
    EXPECT_TRUE(Value(verbs + L"nametidy.tree\\command", L"")
                    .ends_with(L"\" --recursive \"" + std::wstring(placeholder) + L"\""));
    EXPECT_TRUE(Value(verbs + L"nametidy.undo\\command", L"")
                    .ends_with(L"\" --undo --recursive \"" + std::wstring(placeholder) + L"\""));
    for (const wchar_t* verb :
         {L"nametidy.preview", L"nametidy.tidy", L"nametidy.tree", L"nametidy.undo"}) {
      EXPECT_EQ(Value(verbs + verb, L"MultiSelectModel"), L"Single");
      const std::wstring command = Value(verbs + verb + L"\\command", L"");
      EXPECT_TRUE(command.starts_with(L"\"" + dir + L"\\nametidy-here.exe\" "));
      EXPECT_TRUE(command.ends_with(std::wstring(L"\"") + placeholder + L"\""));
    }
  }
}

TEST_F(InstalledTest, VerbsPreviewAskAndTidyAFolderWhateverItsName) {
  SetEnvironmentVariableW(L"x", L"expanded");
  const fs::path folder = EntryPath(dir_, "\xce\xa9\xce\xb4\xce\xae a b&c %x% ^!(1)");
  fs::create_directory(folder);
  std::ofstream(folder / "a_b.mp3") << "a_b.mp3";
  std::ofstream(folder / "clean.mp3") << "clean.mp3";
  const std::wstring path = folder.wstring();

  const std::string preview = RunVerb(kFolderVerbs, L"nametidy.preview", L"%1", path, "y\n");
  EXPECT_NE(preview.find("a_b.mp3 -> 'a b.mp3'"), std::string::npos) << preview;
  EXPECT_EQ(preview.find("[y/N]"), std::string::npos);
  for (const std::string no : {"n\r\n", ""}) {
    const std::string asked = RunVerb(kFolderVerbs, L"nametidy.tidy", L"%1", path, no);
    EXPECT_NE(asked.find("Rename 1 entry? [y/N]"), std::string::npos) << asked;
    EXPECT_TRUE(fs::exists(folder / "a_b.mp3"));
  }
  const std::string tidied = RunVerb(kBackgroundVerbs, L"nametidy.tidy", L"%V", path, "y\r\n");
  EXPECT_NE(tidied.find("\n1 renamed, 0 kept.\n"), std::string::npos) << tidied;
  EXPECT_NE(tidied.find("Recorded in "), std::string::npos) << tidied;
  EXPECT_TRUE(fs::exists(folder / "a b.mp3"));
  // The third verb puts the name back, after it has asked.
  const std::string undone = RunVerb(kFolderVerbs, L"nametidy.undo", L"%1", path, "y\n");
  EXPECT_NE(undone.find("'a b.mp3' -> a_b.mp3\n"), std::string::npos) << undone;
  EXPECT_NE(undone.find("Restore 1 name? [y/N]"), std::string::npos) << undone;
  EXPECT_NE(undone.find("1 restored."), std::string::npos) << undone;
  EXPECT_TRUE(fs::exists(folder / "a_b.mp3"));
  EXPECT_FALSE(fs::exists(folder / "a b.mp3"));
  const std::string again = RunVerb(kBackgroundVerbs, L"nametidy.undo", L"%V", path, "y\n");
  EXPECT_NE(again.find("Nothing to undo in "), std::string::npos) << again;
}

// The fourth verb tidies the folder and its subfolders as one run, and the
// undo verb puts the whole run back.
TEST_F(InstalledTest, TheTreeVerbTidiesATreeAndTheUndoVerbPutsTheRunBack) {
  const fs::path top = EntryPath(dir_, "Li\xc3\xa9_brary");
  fs::create_directories(top / "Live_Set-dsp.2004" / "CD_1-ego.disc");
  fs::create_directories(top / "Hidden");
  SetFileAttributesW((top / "Hidden").c_str(), FILE_ATTRIBUTE_HIDDEN);
  const char* const files[] = {"Cover_Art-dsp.jpg",
                               "Live_Set-dsp.2004/CD_1-ego.disc/01_Intro-dsp.mp3",
                               "Hidden/x_y-dsp.txt"};
  for (const char* file : files) std::ofstream(top / fs::path(file)) << file;
  const std::wstring path = top.wstring();
  const std::string tidied = RunVerb(kFolderVerbs, L"nametidy.tree", L"%1", path, "y\n");
  EXPECT_NE(tidied.find("Rename 4 entries in 3 folders? [y/N]"), std::string::npos) << tidied;
  EXPECT_NE(tidied.find("4 renamed in 3 folders, 0 kept."), std::string::npos) << tidied;
  EXPECT_TRUE(fs::exists(top / "Live Set.2004" / "CD 1.disc" / "01 Intro.mp3"));
  EXPECT_TRUE(fs::exists(top / "Cover Art.jpg"));
  EXPECT_TRUE(fs::exists(top / "Hidden" / "x_y-dsp.txt"));  // not entered
  const std::string undone = RunVerb(kBackgroundVerbs, L"nametidy.undo", L"%V", path, "y\n");
  EXPECT_NE(undone.find("Restore 4 names in 3 folders? [y/N]"), std::string::npos) << undone;
  for (const char* file : files) {
    std::ifstream in(top / fs::path(file));
    std::string held((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(held, file);
  }
}

TEST_F(InstalledTest, VerbsTakeADriveRootAsExplorerGivesIt) {
  // A drive letter that the test's script maps to a scratch folder.
  const std::wstring drive = Variable(L"NAMETIDY_ROOT_DRIVE");
  ASSERT_FALSE(drive.empty());
  const fs::path root = drive + L"\\";
  std::ofstream(root / "root_file-dsp.txt") << "root";
  // Explorer gives %V of a root as E:\, which makes "E:\" on the line.
  const std::string tidied =
      RunVerb(kBackgroundVerbs, L"nametidy.tidy", L"%V", drive + L"\\", "y\n");
  EXPECT_NE(tidied.find("root_file-dsp.txt -> 'root file.txt'\n"), std::string::npos) << tidied;
  EXPECT_NE(tidied.find("Recorded in "), std::string::npos) << tidied;
  EXPECT_TRUE(fs::exists(root / "root file.txt"));
  fs::remove(root / "root file.txt");
}

}  // namespace
