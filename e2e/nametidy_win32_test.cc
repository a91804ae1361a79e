// SPDX-License-Identifier: MIT
// End-to-end tests of what only Windows has: entry attributes.
#include <windows.h>

#include <map>
#include <string>

#include "preview_records.h"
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

TEST_F(ToolTest, RenamesNamesBeyondTheAnsiCodePage) {
  // UTF-8 on both sides: the programs' manifest makes it their ANSI code
  // page. The last name is 250 bytes of UTF-8 (125 characters of two bytes
  // but for the tag), far over 255 bytes in no code page that it fits.
  const std::string long_stem = [] {
    std::string stem;
    for (int i = 0; i < 121; ++i) stem += "\xc3\xa9";  // e acute
    return stem;
  }();
  const struct {
    std::string name, cleaned;
  } kNames[] = {
      {"\xd0\x9f\xd0\xb5\xd1\x81_\xd0\xbd\xd1\x8f-dsp.mp3",
       "\xd0\x9f\xd0\xb5\xd1\x81 \xd0\xbd\xd1\x8f.mp3"},                       // Cyrillic
      {"\xce\xa9\xce\xb4\xce\xae_bpm.flac", "\xce\xa9\xce\xb4\xce\xae.flac"},  // Greek
      {"\xe6\xad\x8c\xe6\x9b\xb2-DSP.flac", "\xe6\xad\x8c\xe6\x9b\xb2.flac"},  // CJK
      {"\xf0\x9f\x8e\xb5_track-ego-dsp.mp3", "\xf0\x9f\x8e\xb5 track.mp3"},    // emoji
      {"caf\xc3\xa9_x-ms.ogg", "caf\xc3\xa9 x.ogg"},                           // Latin-1
      {long_stem + "-dsp.mp3", long_stem + ".mp3"},
  };
  EntryMap expected;
  for (const auto& entry : kNames) {
    MakeFile(entry.name);
    expected[entry.cleaned] = entry.name;
  }
  ASSERT_EQ(kNames[5].name.size(), 250u);
  RunQuietly();
  EXPECT_EQ(Entries(), expected);
}

TEST_F(ToolTest, PreviewTakesNamesToBeOneTheWayWindowsDoes) {
  // Without regard to case, beyond ASCII too, and without the trailing
  // spaces and dots that Windows drops from a new name.
  for (const char* name : {"track_", "track", "Song-dsp.mp3", "SONG.MP3", "free_",
                           "\xc3\xa9t\xc3\xa9-dsp.mp3", "\xc3\x89T\xc3\x89.MP3"})
    MakeFile(name);
  const ToolRun preview = RunTool(dir_, {.preview = true, .arguments = {"--null"}});
  ASSERT_EQ(preview.exit_status, 0);
  std::map<std::string, std::string> promised;  // old name -> kind
  for (const Record& record : Records(preview.out)) promised[record.from] = record.kind;
  EXPECT_EQ(promised, (std::map<std::string, std::string>{{"track_", "kept"},
                                                          {"Song-dsp.mp3", "kept"},
                                                          {"free_", "rename"},
                                                          {"\xc3\xa9t\xc3\xa9-dsp.mp3", "kept"}}));
  RunQuietly();
  const EntryMap entries = Entries();
  for (const auto& [name, kind] : promised)
    EXPECT_EQ(entries.contains(name), kind == "kept") << name;
  EXPECT_EQ(entries.at("free"), "free_");
}
