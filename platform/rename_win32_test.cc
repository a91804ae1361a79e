// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>

#include "rename.h"
#include "scratch_dir.h"

namespace {

// The identity of `name` in the working directory, by its wide name.
EntryIdentity Identity(const wchar_t* name) {
  const HANDLE handle = CreateFileW(name, FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return {};
  const EntryIdentity identity = IdentifyHandle(handle);
  CloseHandle(handle);
  return identity;
}

class RenameBackTest : public testing::Test {
 protected:
  void SetUp() override {
    GetCurrentDirectoryW(MAX_PATH, start_);
    ASSERT_TRUE(SetCurrentDirectoryW(scratch_.path().c_str()));
  }
  void TearDown() override { SetCurrentDirectoryW(start_); }
  void Make(const wchar_t* name, const char* content) const {
    std::ofstream(scratch_.path() / name, std::ios::binary) << content;
  }
  std::string Held(const wchar_t* name) const { return FileContents(scratch_.path() / name); }

  ScratchDir scratch_;
  wchar_t start_[MAX_PATH];
};

TEST_F(RenameBackTest, RenamesTheRecordedEntryByItsWideName) {
  Make(L"\u03a9 x.txt", "omega");
  const EntryIdentity recorded = Identity(L"\u03a9 x.txt");
  ASSERT_TRUE(recorded.known);
  EXPECT_EQ(RenameBackByHandle(L"\u03a9 x.txt", L"\u03a9_x-dsp.txt", recorded, true), 0);
  EXPECT_EQ(Held(L"\u03a9_x-dsp.txt"), "omega");
  EXPECT_EQ(GetFileAttributesW(L"\u03a9 x.txt"), INVALID_FILE_ATTRIBUTES);
  // The same entry, found again by its identity under the name put back.
  const EntryIdentity back = Identity(L"\u03a9_x-dsp.txt");
  EXPECT_TRUE(SameEntry(back, recorded, true));
}

TEST_F(RenameBackTest, NeverReplacesAndNeverRenamesAnotherEntry) {
  Make(L"a.txt", "renamed by the pass");
  Make(L"a-dsp.txt", "made since, under the old name");
  const EntryIdentity recorded = Identity(L"a.txt");
  EXPECT_EQ(RenameBackByHandle(L"a.txt", L"a-dsp.txt", recorded, true), ERROR_ALREADY_EXISTS);
  EXPECT_EQ(Held(L"a-dsp.txt"), "made since, under the old name");
  EXPECT_EQ(Held(L"a.txt"), "renamed by the pass");

  // Another entry under the recorded name: left where it is.
  Make(L"b.txt", "the pass's");
  const EntryIdentity b = Identity(L"b.txt");
  // Saved over it as editors save, so that it is another file for sure.
  Make(L"b.new", "another b.txt");
  ASSERT_TRUE(MoveFileExW(L"b.new", L"b.txt", MOVEFILE_REPLACE_EXISTING));
  EXPECT_EQ(RenameBackByHandle(L"b.txt", L"b-dsp.txt", b, true), kNotTheEntry);
  EXPECT_EQ(Held(L"b.txt"), "another b.txt");
  EXPECT_EQ(GetFileAttributesW(L"b-dsp.txt"), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(RenameBackByHandle(L"gone.txt", L"gone-dsp.txt", b, true), ERROR_FILE_NOT_FOUND);
}

}  // namespace
