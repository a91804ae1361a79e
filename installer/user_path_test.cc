// SPDX-License-Identifier: MIT
#include "user_path.h"

#include <gtest/gtest.h>

namespace {

// %LOCALAPPDATA% as a user's, and ASCII case folding, for the tests.
std::u16string Expand(std::u16string_view entry) {
  std::u16string expanded(entry);
  const std::u16string_view variable = u"%LOCALAPPDATA%";
  // Only the first occurrence is replaced, and only in this exact case; other variables, such as
  // %SystemRoot%, stay as text.
  if (const std::size_t at = expanded.find(variable); at != std::u16string::npos)
    expanded.replace(at, variable.size(), u"C:\\Users\\me\\AppData\\Local");
  return expanded;
}
bool Same(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // Only a to z are folded, by the 32 between the cases ('a' 97 becomes 'A' 65); other
    // characters must match exactly.
    const auto fold = [](char16_t c) { return c >= u'a' && c <= u'z' ? char16_t(c - 32) : c; };
    if (fold(a[i]) != fold(b[i])) return false;
  }
  return true;
}

// It views a whole literal, so data() is null-terminated and can stand as the expected text in the
// first case below.
constexpr std::u16string_view kFolder = u"C:\\Users\\me\\AppData\\Local\\Programs\\nametidy";

TEST(UserPathTest, AddsTheFolderOnce) {
  const struct {
    std::u16string_view path, added;
  } kCases[] = {
      {u"", kFolder.data()},
      {u"C:\\Other", u"C:\\Other;C:\\Users\\me\\AppData\\Local\\Programs\\nametidy"},
      {u"C:\\Other;", u"C:\\Other;C:\\Users\\me\\AppData\\Local\\Programs\\nametidy"},
      // Already there: in another case, with a trailing backslash, through a
      // variable.
      {u"c:\\users\\ME\\appdata\\local\\programs\\NAMETIDY",
       u"c:\\users\\ME\\appdata\\local\\programs\\NAMETIDY"},
      {u"A;C:\\Users\\me\\AppData\\Local\\Programs\\nametidy\\;B",
       u"A;C:\\Users\\me\\AppData\\Local\\Programs\\nametidy\\;B"},
      {u"%LOCALAPPDATA%\\Programs\\nametidy;B", u"%LOCALAPPDATA%\\Programs\\nametidy;B"},
  };
  for (const auto& c : kCases) EXPECT_EQ(WithFolder(c.path, kFolder, Expand, Same), c.added);
}

// In the third case the entries are "A", "" and the folder. Dropping the last leaves "A" and ""
// joined by one ';', hence "A;": the empty entry survives.
TEST(UserPathTest, RemovesExactlyThatEntry) {
  const struct {
    std::u16string_view path, kept;
  } kCases[] = {
      {u"A;C:\\Users\\me\\AppData\\Local\\Programs\\nametidy;B", u"A;B"},
      {u"C:\\Users\\me\\AppData\\Local\\Programs\\nametidy", u""},
      {u"A;;%LOCALAPPDATA%\\Programs\\nametidy\\", u"A;"},
      {u"%SystemRoot%\\system32;A", u"%SystemRoot%\\system32;A"},
      {u"", u""},
  };
  for (const auto& c : kCases) EXPECT_EQ(WithoutFolder(c.path, kFolder, Expand, Same), c.kept);
}

TEST(UserPathTest, KeepsAPathOfAnyLengthAsItWas) {
  std::u16string path = u"%SystemRoot%\\system32";
  // The path starts at 21 characters and grows by 15 a round, so it stops at 3006 after 199
  // rounds. The letters repeat every 26 rounds, so the path also holds duplicates of other
  // entries, which must survive.
  for (int i = 0; path.size() < 3000; ++i)
    path += u";D:\\Tools\\tool" + std::u16string(1, u'a' + i % 26);
  const std::u16string added = WithFolder(path, kFolder, Expand, Same);
  EXPECT_EQ(added, path + u";" + std::u16string(kFolder));
  EXPECT_EQ(WithFolder(added, kFolder, Expand, Same), added);
  // Removal gives back the very same path because it didn't end in ';', so adding put in exactly
  // one separator, which goes with the folder.
  EXPECT_EQ(WithoutFolder(added, kFolder, Expand, Same), path);
}

}  // namespace
