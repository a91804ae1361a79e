// SPDX-License-Identifier: MIT
// End-to-end tests of what only Windows has: entry attributes.
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "folder.h"
#include "preview_records.h"
#include "tool_test_fixture.h"
#include "version_info_win32.h"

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
  // A kept line names the entry that holds the name, as it is stored.
  const ToolRun shown = RunTool(dir_, {.preview = true});
  EXPECT_NE(shown.out.find("kept: Song-dsp.mp3 (SONG.MP3 exists)\n"), std::string::npos)
      << shown.out;
  RunQuietly();
  const EntryMap entries = Entries();
  for (const auto& [name, kind] : promised)
    EXPECT_EQ(entries.contains(name), kind == "kept") << name;
  EXPECT_EQ(entries.at("free"), "free_");
}

namespace {

// Makes the file `name` in `dir` as the name stands, holding its own name:
// through \\?\, so that a trailing space or dot stays, and a name may be
// longer than MAX_PATH allows a path.
void MakeVerbatimFile(const std::filesystem::path& dir, const std::string& name) {
  const std::wstring path = VerbatimPath(EntryPath(dir, name)).wstring();
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE) << name << ": error " << GetLastError();
  DWORD written = 0;
  WriteFile(file, name.data(), static_cast<DWORD>(name.size()), &written, nullptr);
  CloseHandle(file);
  ASSERT_EQ(written, name.size());
}

}  // namespace

// CTest runs this on tmpfs (NAMETIDY_SCRATCH_BASE): a Linux file system
// takes every one of these names, where Windows would refuse some.
TEST_F(PreviewTest, PromisesOnWindowsOnlyTheRenamesThatWindowsMakes) {
  const std::map<std::string, std::string> kNames = {
      // Devices, as the new name or as the old one.
      {"aux-dsp.txt", "kept"},
      {"COM1-dsp.txt", "kept"},
      {"nul_bpm.txt", "kept"},
      {"Prn-ego.log", "kept"},
      {"conout$-dsp.txt", "kept"},
      {"lpt0-ms.x", "kept"},
      {"nul.x-dsp.y", "kept"},
      {"Aux.tar-dsp.gz", "kept"},
      {"com1 .x-dsp.mp3", "kept"},
      {"COM\xc2\xb9-dsp.txt", "kept"},  // superscript one
      // Names that Win32 reads as another entry's.
      {"y-dsp.mp3 ", "kept"},
      {"x-dsp.mp3.", "kept"},
      {"z-dsp. .", "kept"},
      // A new name of which nothing is left once Windows drops its
      // trailing spaces and dots.
      {"_", "kept"},
      {"-dsp._", "kept"},
      // Renamed to the name Windows stores, whose trailing spaces go.
      {"free_", "rename"},
      {"track_-dsp.mp3", "rename"},
      {"com10-dsp.txt", "rename"},
      {"console-dsp.txt", "rename"},
      {"ok-dsp.txt", "rename"},
  };
  for (const auto& [name, kind] : kNames) MakeVerbatimFile(dir_, name);
  MakeFile("a.b_");  // cleans to "a.b ", which lands as "a.b": taken by itself
  MakeFile("a.b");
  const auto promised = ExpectThePassToKeepThePromise({"a.b"});
  auto expected = kNames;
  expected["a.b_"] = "kept";
  EXPECT_EQ(promised, expected);
  const auto entries = Entries();
  EXPECT_EQ(entries.at("free"), "free_");
  EXPECT_EQ(entries.at("track .mp3"), "track_-dsp.mp3");
}

// A folder whose path has 300 characters and more, alone and within a
// tree: previewed where Windows lets a program enter it (as Wine does), or
// said plainly why not (as Windows, for a program without longPathAware in
// its manifest, as this one). Within a tree such a folder is told on its own line, never
// under an empty heading, and the rest of the tree is listed.
TEST_F(PreviewTest, PreviewsAFolderLongerThanMaxPathOrSaysWhyNot) {
  std::filesystem::path folder = dir_;
  while (folder.wstring().size() < 300) folder /= "a-folder-with-a-rather-long-name";
  std::filesystem::create_directories(folder / "Deeper");
  for (const auto& file : {folder / "a_b.mp3", folder / "Deeper" / "c_d.mp3", dir_ / "e_f.mp3"})
    std::ofstream(file) << "";
  const std::string why = "longer than the 258 characters that Windows lets nametidy work in";
  const WorkingDirectory start;
  const bool enters = SetCurrentDirectoryW(folder.wstring().c_str());
  ASSERT_TRUE(start.Return());
  const ToolRun alone = RunTool(dir_, {.preview = true, .arguments = {folder.string()}});
  if (!enters) {
    EXPECT_EQ(alone.exit_status, 2);
    EXPECT_NE(alone.err.find(why), std::string::npos) << alone.err;
  } else {
    EXPECT_EQ(alone.exit_status, 0) << alone.err;
    EXPECT_EQ(alone.out, "a_b.mp3 -> 'a b.mp3'\n1 would be renamed, 0 kept, 1 already clean\n");
  }
  const ToolRun tree = RunTool(dir_, {.preview = true, .arguments = {"-r"}});
  const std::vector<std::string> lines = Lines(tree.out);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (!lines[i].ends_with(":")) continue;
    EXPECT_TRUE(i + 1 < lines.size() && !lines[i + 1].empty() && !lines[i + 1].ends_with(":"))
        << "an empty heading: " << lines[i] << "\n"
        << tree.out;
  }
  EXPECT_NE(tree.out.find("e_f.mp3 -> 'e f.mp3'\n"), std::string::npos) << tree.out;
  if (!enters) {
    EXPECT_EQ(tree.exit_status, 2);
    EXPECT_NE(tree.err.find(why), std::string::npos) << tree.err;
  } else {
    EXPECT_EQ(tree.exit_status, 0) << tree.err;
    EXPECT_NE(tree.out.find("c_d.mp3 -> 'c d.mp3'\n"), std::string::npos) << tree.out;
    EXPECT_NE(tree.out.find("a_b.mp3 -> 'a b.mp3'\n"), std::string::npos) << tree.out;
  }
}

// CTest mounts an NTFS image through ntfs-3g (NAMETIDY_SCRATCH_BASE) and
// makes in it, from Linux, names of up to 255 UTF-16 units (cmake/ntfs-image):
// more bytes of UTF-8 than the pass holds (255) or the byte-string search
// can yield (259).
TEST_F(PreviewTest, NeverCallsANameTooLongForThePassClean) {
  const std::filesystem::path long_names = ScratchBase() / "long-names";
  if (!std::filesystem::exists(ScratchBase() / "nametidy-ntfs"))
    GTEST_SKIP() << "needs the NTFS image that CTest mounts as root";
  const auto song = [](int characters, const std::string& tail) {
    std::string name;
    for (int i = 0; i < characters; ++i) name += "\xe6\xad\x8c";  // a CJK character
    return name + tail;
  };
  const std::string longest = song(240, "-dsp.mp3"), unsearchable = song(84, "-dsp.mp3"),
                    too_long = song(83, "x-dsp.mp3"), fits = song(82, "-dsp.mp3");
  ASSERT_EQ(longest.size(), 728u);
  ASSERT_EQ(unsearchable.size(), 260u);
  ASSERT_EQ(too_long.size(), 258u);
  ASSERT_EQ(fits.size(), 254u);
  ASSERT_EQ(EntriesIn(long_names).size(), 6u) << "made afresh for each run";
  const ToolRun shown = RunTool(long_names, {.preview = true});
  EXPECT_NE(shown.out.find("(too long for nametidy's search, which may end its pass here"),
            std::string::npos)
      << shown.out;
  EXPECT_NE(shown.out.find("(longer than the 255 bytes that nametidy holds of a name)"),
            std::string::npos);
  const auto promised = ExpectThePassToKeepThePromise({}, {}, {}, long_names);
  EXPECT_EQ(promised, (std::map<std::string, std::string>{{longest, "kept"},
                                                          {unsearchable, "kept"},
                                                          {too_long, "kept"},
                                                          {fits, "rename"},
                                                          {"a-dsp.txt", "rename"},
                                                          {"z-dsp.txt", "rename"}}));
}

TEST(VersionInfoTest, EveryProgramSaysWhatItIsInProperties) {
  const std::wstring version = ProjectVersion();
  for (const wchar_t* name :
       {L"nametidy.exe", L"nametidy-preview.exe", L"nametidy-here.exe", L"nametidy-path.exe"}) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(name)));
    const std::wstring program = BesideTests(name);
    EXPECT_EQ(VersionString(program, L"FileVersion"), version);
    EXPECT_EQ(VersionString(program, L"ProductVersion"), version);
    EXPECT_EQ(VersionString(program, L"ProductName"), L"nametidy");
    EXPECT_EQ(VersionString(program, L"OriginalFilename"), name);
    EXPECT_TRUE(
        VersionString(program, L"FileDescription")
            .starts_with(std::wstring(name).substr(0, std::wstring(name).size() - 4) + L": "));
    EXPECT_NE(VersionString(program, L"LegalCopyright").find(L"The nametidy authors"),
              std::wstring::npos);
  }
}
