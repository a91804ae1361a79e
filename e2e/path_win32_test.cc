// SPDX-License-Identifier: MIT
// End-to-end tests of nametidy-path, which the installer runs to put its
// folder on the user's PATH: in the registry of the Wine prefix.
#include <windows.h>

#include <optional>
#include <string>

#include "tool_test_fixture.h"

namespace {

// HKCU\Environment Path: its type and text, or none.
struct PathValue {
  DWORD type;
  std::wstring text;
  bool operator==(const PathValue&) const = default;
};

std::optional<PathValue> ReadPath() {
  DWORD type = 0, size = 0;
  if (RegGetValueW(HKEY_CURRENT_USER, L"Environment", L"Path",
                   RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND, &type, nullptr,
                   &size) != ERROR_SUCCESS)
    return std::nullopt;
  std::wstring text(size / sizeof(wchar_t), L'\0');
  RegGetValueW(HKEY_CURRENT_USER, L"Environment", L"Path",
               RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND, &type, text.data(), &size);
  text.resize(size / sizeof(wchar_t));
  while (!text.empty() && text.back() == L'\0') text.pop_back();
  return PathValue{type, text};
}

void WritePath(const std::optional<PathValue>& value) {
  HKEY key;
  RegCreateKeyExW(HKEY_CURRENT_USER, L"Environment", 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                  nullptr);
  if (value)
    RegSetValueExW(key, L"Path", 0, value->type, reinterpret_cast<const BYTE*>(value->text.c_str()),
                   static_cast<DWORD>((value->text.size() + 1) * sizeof(wchar_t)));
  else
    RegDeleteValueW(key, L"Path");
  RegCloseKey(key);
}

// The user's PATH for one test, put back as it was afterwards.
class PathEditTest : public ToolTest {
 protected:
  ~PathEditTest() override { WritePath(saved_); }

  int Run(const char* verb, const std::string& folder) {
    return RunTool(dir_,
                   {.program = BuiltProgram("nametidy-path.exe"), .arguments = {verb, folder}})
        .exit_status;
  }
  // remove --created: for a value that the install made.
  int RemoveCreated(const std::string& folder) {
    return RunTool(dir_, {.program = BuiltProgram("nametidy-path.exe"),
                          .arguments = {"remove", "--created", folder}})
        .exit_status;
  }

  std::optional<PathValue> saved_ = ReadPath();
};

constexpr const char* kFolder = "C:\\users\\me\\AppData\\Local\\Programs\\nametidy";
constexpr const wchar_t* kWideFolder = L"C:\\users\\me\\AppData\\Local\\Programs\\nametidy";

// Status 4 says that the value was made; remove --created then deletes it
// rather than leave it empty, and plain remove keeps a value it found.
TEST_F(PathEditTest, MakesAMissingValueOfTheExpandableTypeAndDeletesItAgain) {
  WritePath(std::nullopt);
  ASSERT_EQ(Run("add", kFolder), 4);
  EXPECT_EQ(ReadPath(), (PathValue{REG_EXPAND_SZ, kWideFolder}));
  ASSERT_EQ(RemoveCreated(kFolder), 0);
  EXPECT_EQ(ReadPath(), std::nullopt);
  ASSERT_EQ(RemoveCreated(kFolder), 0);  // nothing to remove from nothing
  EXPECT_EQ(ReadPath(), std::nullopt);

  ASSERT_EQ(Run("add", kFolder), 4);
  ASSERT_EQ(Run("remove", kFolder), 0);
  EXPECT_EQ(ReadPath(), (PathValue{REG_EXPAND_SZ, L""}));
  // A made value that the user has since emptied goes too; one that holds
  // entries of the user's stays.
  ASSERT_EQ(RemoveCreated(kFolder), 0);
  EXPECT_EQ(ReadPath(), std::nullopt);
  WritePath(PathValue{REG_SZ, std::wstring(L"C:\\Mine;") + kWideFolder});
  ASSERT_EQ(RemoveCreated(kFolder), 0);
  EXPECT_EQ(ReadPath(), (PathValue{REG_SZ, L"C:\\Mine"}));
}

// Status 3 says that PATH named the folder already: the uninstaller then
// leaves that entry, which is the user's.
TEST_F(PathEditTest, SaysWhenTheFolderIsThereAlready) {
  const std::wstring before = std::wstring(L"C:\\A;") + kWideFolder + L"\\;C:\\B";
  WritePath(PathValue{REG_EXPAND_SZ, before});
  EXPECT_EQ(Run("add", kFolder), 3);
  EXPECT_EQ(ReadPath(), (PathValue{REG_EXPAND_SZ, before}));
  WritePath(PathValue{REG_EXPAND_SZ, L""});
  EXPECT_EQ(Run("add", kFolder), 0);
  EXPECT_EQ(ReadPath(), (PathValue{REG_EXPAND_SZ, kWideFolder}));
}

TEST_F(PathEditTest, AddsOnceAndRemovesExactlyItsEntry) {
  const std::wstring before = L"%SystemRoot%\\system32;C:\\Other Tools";
  WritePath(PathValue{REG_EXPAND_SZ, before});
  ASSERT_EQ(Run("add", kFolder), 0);
  const PathValue added{REG_EXPAND_SZ, before + L";" + kWideFolder};
  EXPECT_EQ(ReadPath(), added);
  // A second install, in another case and with a trailing backslash.
  ASSERT_EQ(Run("add", "c:\\USERS\\me\\appdata\\local\\programs\\NAMETIDY\\"), 3);
  EXPECT_EQ(ReadPath(), added);
  ASSERT_EQ(Run("remove", kFolder), 0);
  EXPECT_EQ(ReadPath(), (PathValue{REG_EXPAND_SZ, before}));
  // A plain string stays one.
  WritePath(PathValue{REG_SZ, L"C:\\A"});
  ASSERT_EQ(Run("add", kFolder), 0);
  EXPECT_EQ(ReadPath(), (PathValue{REG_SZ, std::wstring(L"C:\\A;") + kWideFolder}));
}

TEST_F(PathEditTest, KeepsAPathOfMoreThan2000CharactersWhole) {
  std::wstring before = L"%SystemRoot%\\system32";
  for (int i = 0; before.size() < 2500; ++i)
    before += L";D:\\Some Tools\\tool " + std::to_wstring(i);
  WritePath(PathValue{REG_EXPAND_SZ, before});
  ASSERT_EQ(Run("add", kFolder), 0);
  EXPECT_EQ(ReadPath(), (PathValue{REG_EXPAND_SZ, before + L";" + kWideFolder}));
  ASSERT_EQ(Run("add", kFolder), 3);
  ASSERT_EQ(Run("remove", kFolder), 0);
  EXPECT_EQ(ReadPath(), (PathValue{REG_EXPAND_SZ, before}));
}

TEST_F(PathEditTest, RefusesAnythingButAddOrRemoveAndAFolder) {
  EXPECT_EQ(RunTool(dir_, {.program = BuiltProgram("nametidy-path.exe")}).exit_status, 2);
  EXPECT_EQ(Run("replace", kFolder), 2);
  EXPECT_EQ(RunTool(dir_, {.program = BuiltProgram("nametidy-path.exe"),
                           .arguments = {"add", "--created", kFolder}})
                .exit_status,
            2);
}

}  // namespace
