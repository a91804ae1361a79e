// SPDX-License-Identifier: MIT
// End-to-end tests of what only Windows has: entry attributes.
#include <windows.h>

#include <map>
#include <string>

#include "tool_test_fixture.h"

using EntryMap = std::map<std::string, std::string>;

namespace {

DWORD Attributes(const std::filesystem::path& path) {
  return GetFileAttributesA(path.string().c_str());
}

}  // namespace

TEST_F(ToolTest, RenamesEntriesWhateverTheirAttributes) {
  const struct {
    const char* name;
    const char* cleaned;
    DWORD attributes;
  } kEntries[] = {
      {"hidden-dsp.mp3", "hidden.mp3", FILE_ATTRIBUTE_HIDDEN},
      {"system-dsp.mp3", "system.mp3", FILE_ATTRIBUTE_SYSTEM},
      {"read_only-dsp.mp3", "read only.mp3", FILE_ATTRIBUTE_READONLY},
      {"archive-dsp.mp3", "archive.mp3", FILE_ATTRIBUTE_ARCHIVE},
      {"all-dsp.mp3", "all.mp3",
       FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_READONLY |
           FILE_ATTRIBUTE_ARCHIVE},
  };
  EntryMap expected;
  for (const auto& entry : kEntries) {
    MakeFile(entry.name);
    ASSERT_TRUE(SetFileAttributesA((dir_ / entry.name).string().c_str(), entry.attributes));
    expected[entry.cleaned] = entry.name;
  }
  MakeDir("hidden_dir-dsp.d");
  ASSERT_TRUE(SetFileAttributesA((dir_ / "hidden_dir-dsp.d").string().c_str(),
                                 FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN));
  expected["hidden dir.d"] = "<dir>";

  RunQuietly();
  EXPECT_EQ(Entries(), expected);
  for (const auto& entry : kEntries) {
    const DWORD attributes = Attributes(dir_ / entry.cleaned);
    EXPECT_EQ(attributes & entry.attributes, entry.attributes) << entry.cleaned;
    SetFileAttributesA((dir_ / entry.cleaned).string().c_str(), FILE_ATTRIBUTE_NORMAL);
  }
  EXPECT_NE(Attributes(dir_ / "hidden dir.d") & FILE_ATTRIBUTE_HIDDEN, 0u);
}

TEST_F(ToolTest, KeepsNamesThatWindowsSeesAsTaken) {
  // "track_" cleans to "track ", which Windows stores as "track"; and
  // Windows compares names without regard to case.
  MakeFile("track_");
  MakeFile("track");
  MakeFile("Song-dsp.mp3");
  MakeFile("SONG.MP3");
  MakeFile("free_");  // lands as "free"
  RunQuietly();
  EXPECT_EQ(Entries(), (EntryMap{{"track_", "track_"},
                                 {"track", "track"},
                                 {"Song-dsp.mp3", "Song-dsp.mp3"},
                                 {"SONG.MP3", "SONG.MP3"},
                                 {"free", "free_"}}));
}
