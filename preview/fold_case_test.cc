// SPDX-License-Identifier: MIT
// How the preview compares names in a directory that folds case (exFAT,
// FAT, NTFS through ntfs-3g), and how it tells such a directory: on Linux
// these run only there, which the other tests never meet.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <string_view>

#include "folder_listing.h"
#include "preview.h"
#include "scratch_dir.h"

namespace {

struct Fold {
  std::string_view name;
  std::string_view folded;
};

// ASCII a to z and the letters beyond by their simple upper case, each
// encoded length at its edges; bytes that are not UTF-8 stay as they are.
TEST(FoldCaseTest, RaisesLettersAndKeepsEveryOtherByte) {
  for (const auto& [name, folded] : std::initializer_list<Fold>{
           {"abcxyz", "ABCXYZ"},
           {"ABC-m_9.mp3", "ABC-M_9.MP3"},
           {"`{@[", "`{@["},                            // beside a to z and A to Z
           {"\x7F", "\x7F"},                            // U+007F, the last of one byte
           {"\xC2\x80", "\xC2\x80"},                    // U+0080, the first of two
           {"\xC3\xA9t\xC3\xA9", "\xC3\x89T\xC3\x89"},  // é to É
           {"\xCE\xB1\xCF\x89", "\xCE\x91\xCE\xA9"},    // α ω to Α Ω
           {"\xDF\xBF", "\xDF\xBF"},                    // U+07FF, the last of two
           {"\xE0\xA0\x80", "\xE0\xA0\x80"},            // U+0800, the first of three
           {"\xEF\xBD\x81", "\xEF\xBC\xA1"},            // fullwidth a to A
           {"\xEF\xBF\xBF", "\xEF\xBF\xBF"},            // U+FFFF, the last of three
           {"\xF0\x90\x80\x80", "\xF0\x90\x80\x80"},    // U+10000, the first of four
           {"\xF0\x90\x90\xA8", "\xF0\x90\x90\x80"},    // Deseret small to capital
           {"\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},    // U+10FFFF, the last
           {"\xFF", "\xFF"},
           {"\x80z", "\x80Z"},
           {"z\xC3", "Z\xC3"},                  // cut short at the end
           {"\xC0\xAFz", "\xC0\xAFZ"},          // overlong
           {"\xED\xA0\x80z", "\xED\xA0\x80Z"},  // a surrogate
       })
    EXPECT_EQ(FoldCase(name), folded) << name;
}

TEST(FoldCaseTest, TellsNamesOneWhereOnlyTheirCaseDiffers) {
  EXPECT_TRUE(SameName("song.mp3", "SONG.Mp3"));
  EXPECT_TRUE(SameName("\xC3\xA9t\xC3\xA9", "\xC3\x89T\xC3\x89"));
  EXPECT_FALSE(SameName("song.mp3", "song.mp4"));
  EXPECT_FALSE(SameName("\xC3\xA9", "e"));
}

// Runs DirectoryFoldsCase on `listed` in a directory that holds `held`.
// A directory that folds case finds an entry under a name that differs
// from its own in case only, which no listed entry bears; here that is
// played by listing names that differ in case from those held.
bool FoldsCase(std::initializer_list<std::string_view> held,
               std::initializer_list<std::string_view> listed) {
  const ScratchDir dir("nametidy-fold");
  for (const std::string_view name : held) std::ofstream(EntryPath(dir.path(), name)).put('x');
  NameTable names;
  for (const std::string_view name : listed) names.Add(name);
  const std::filesystem::path start = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  const bool folds = DirectoryFoldsCase(names);
  std::filesystem::current_path(start);
  return folds;
}

TEST(DirectoryFoldsCaseTest, TellsByTheFirstNameWithLetters) {
  // Found under the other case: the entry itself.
  EXPECT_TRUE(FoldsCase({"AZ.MP3"}, {".", "..", "az.mp3"}));
  EXPECT_TRUE(FoldsCase({"az.mp3"}, {".", "..", "AZ.MP3"}));
  EXPECT_TRUE(FoldsCase({"aZ.mP3"}, {"Az.Mp3"}));
  // Names without letters, those just beside a to z and A to Z among
  // them, tell nothing: the next one decides.
  EXPECT_TRUE(FoldsCase({"AZ.MP3"}, {"`{@[", "123", "az.mp3"}));
  // Not found: case counts.
  EXPECT_FALSE(FoldsCase({"az.mp3"}, {".", "..", "az.mp3"}));
  EXPECT_FALSE(FoldsCase({"az.mp3"}, {"`{@[", "az.mp3"}));
  // Found, but as another entry that is listed.
  EXPECT_FALSE(FoldsCase({"az.mp3", "AZ.MP3"}, {"az.mp3", "AZ.MP3"}));
  // No letters at all.
  EXPECT_FALSE(FoldsCase({"123"}, {".", "..", "123", "`{@["}));
}

}  // namespace
