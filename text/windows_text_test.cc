// SPDX-License-Identifier: MIT
// The system's conversions, run under Wine (and on Windows): the cases of
// the portable decoder read alike, and the code pages' own cases.
#include "windows_text.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <array>

#include "text_test_cases.h"

namespace {

std::wstring Wide(std::u16string_view units) { return {units.begin(), units.end()}; }

TEST(WindowsTextTest, ReadsUtf8AsThePortableDecoderDoes) {
  for (const TextCase& c : TextCases()) {
    SCOPED_TRACE(c.what);
    const Converted<std::wstring> wide = WideFromUtf8(c.utf8);
    ASSERT_TRUE(wide) << wide.error;
    EXPECT_EQ(wide.used_default, !c.valid);
    if (c.valid) {
      EXPECT_EQ(wide.text, Wide(c.utf16));
      const Converted<std::string> utf8 = Utf8FromWide(wide.text);
      ASSERT_TRUE(utf8) << utf8.error;
      EXPECT_EQ(utf8.text, c.utf8);
      EXPECT_FALSE(utf8.used_default);
    } else {
      // Never an empty text, and never a character the bytes only
      // resemble, such as the '/' of an overlong form.
      EXPECT_NE(wide.text.find(L'\uFFFD'), std::wstring::npos);
      EXPECT_EQ(wide.text.find(L'/'), std::wstring::npos);
    }
  }
}

TEST(WindowsTextTest, WritesALoneSurrogateAsTheDefaultCharacter) {
  const struct {
    std::wstring wide;
    std::string utf8, cp1252;
  } kCases[] = {
      {L"a\xD800z", "a\xef\xbf\xbdz", "a?z"},
      {L"\xDC00", "\xef\xbf\xbd", "?"},
      {L"\xDFFF\xD800", "\xef\xbf\xbd\xef\xbf\xbd", "??"},  // a pair the wrong way round
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::PrintToString(c.utf8));
    const Converted<std::string> utf8 = Utf8FromWide(c.wide);
    ASSERT_TRUE(utf8) << utf8.error;
    EXPECT_EQ(utf8.text, c.utf8);
    EXPECT_TRUE(utf8.used_default);
    for (const Fit fit : {Fit::kBestFit, Fit::kStrict}) {
      const Converted<std::string> ansi = AnsiFromWide(c.wide, fit, 1252);
      ASSERT_TRUE(ansi) << ansi.error;
      EXPECT_EQ(ansi.text, c.cp1252);
      EXPECT_TRUE(ansi.used_default);
    }
  }
}

// One character in a code page, written with each fit, and read back.
struct CodePageCase {
  const char* what;
  unsigned code_page;
  std::wstring wide;
  std::string best_fit, strict;  // as written
  bool used_default_best_fit, used_default_strict;
};

TEST(WindowsTextTest, WritesACodePageWithTheFitAskedFor) {
  const CodePageCase kCases[] = {
      {"empty", 1252, L"", "", "", false, false},
      {"in 1252", 1252, L"\u00e9t\u00e9", "\xe9t\xe9", "\xe9t\xe9", false, false},
      {"1252 lacks it, but for a look-alike", 1252, L"a\uFF3Cb", "a\\b", "a?b", false, true},
      {"the same", 1252, L"\u0100", "A", "?", false, true},
      {"1252 lacks it, with no look-alike", 1252, L"\u6b4c", "?", "?", true, true},
      {"a double-byte character in 932", 932, L"\u6b4c", "\x89\xcc", "\x89\xcc", false, false},
      {"one whose second byte is '_'", 932, L"\uFF3C", "\x81\x5f", "\x81\x5f", false, false},
      {"a surrogate pair in UTF-8", CP_UTF8, L"\U0001F3B5", "\xf0\x9f\x8e\xb5", "\xf0\x9f\x8e\xb5",
       false, false},
  };
  for (const CodePageCase& c : kCases) {
    SCOPED_TRACE(c.what);
    const Converted<std::string> best_fit = AnsiFromWide(c.wide, Fit::kBestFit, c.code_page);
    const Converted<std::string> strict = AnsiFromWide(c.wide, Fit::kStrict, c.code_page);
    ASSERT_TRUE(best_fit) << best_fit.error;
    ASSERT_TRUE(strict) << strict.error;
    EXPECT_EQ(best_fit.text, c.best_fit);
    EXPECT_EQ(strict.text, c.strict);
    EXPECT_EQ(best_fit.used_default, c.used_default_best_fit);
    EXPECT_EQ(strict.used_default, c.used_default_strict);
    if (!c.used_default_strict) {  // exact: it reads back as it was
      const Converted<std::wstring> back = WideFromAnsi(strict.text, c.code_page);
      ASSERT_TRUE(back) << back.error;
      EXPECT_EQ(back.text, c.wide);
      EXPECT_FALSE(back.used_default);
    }
  }
}

TEST(WindowsTextTest, ReadsBytesThatAreNotValidInTheCodePage) {
  // A lead byte of 932 with no second byte.
  for (const std::string bytes : {"\x81", "a\x81"}) {
    const Converted<std::wstring> wide = WideFromAnsi(bytes, 932);
    ASSERT_TRUE(wide) << wide.error;
    EXPECT_TRUE(wide.used_default);
    EXPECT_FALSE(wide.text.empty());
  }
  const Converted<std::wstring> empty = WideFromAnsi("", 932);
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty.text, L"");
  EXPECT_FALSE(empty.used_default);
}

// The pass's decoder writes into room for 255 units and allocates nothing.
TEST(WindowsTextTest, SaysWhenTheLongestNameDoesNotFitItsRoom) {
  std::array<wchar_t, 255> room;
  std::string name;
  for (int i = 0; i < 255; ++i) name += "\x89\xcc";  // 510 bytes of 932
  const ConvertedLength fits = WideFromAnsi(name, room, 932);
  ASSERT_TRUE(fits) << fits.error;
  EXPECT_EQ(fits.length, 255u);
  EXPECT_EQ(std::wstring_view(room.data(), fits.length), std::wstring(255, L'\u6b4c'));
  const ConvertedLength longer = WideFromAnsi(name + "x", room, 932);
  EXPECT_FALSE(longer);
  EXPECT_EQ(longer.error, static_cast<std::uint32_t>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_FALSE(WideFromAnsi("x", std::span<wchar_t>(), 932));  // no room at all
  const ConvertedLength empty = WideFromAnsi("", std::span<wchar_t>(), 932);
  EXPECT_TRUE(empty);
  EXPECT_EQ(empty.length, 0u);
}

// This test has the programs' manifest: its ANSI code page is UTF-8, which
// takes neither the best-fit flag nor a default character. (Wine takes
// them for UTF-8; Windows fails the call, so only there does this case
// catch them.)
TEST(WindowsTextTest, WritesAnAnsiCodePageOfUtf8WithEitherFit) {
  if (GetACP() != CP_UTF8) GTEST_SKIP() << "the manifest's code page is not honoured here";
  for (const Fit fit : {Fit::kBestFit, Fit::kStrict}) {
    const Converted<std::string> ansi = AnsiFromWide(L"\uFF3C\u6b4c", fit);
    ASSERT_TRUE(ansi) << ansi.error;
    EXPECT_EQ(ansi.text, "\xef\xbc\xbc\xe6\xad\x8c");
    EXPECT_FALSE(ansi.used_default);
  }
}

TEST(WindowsTextTest, SaysWhatAConversionThatFailsMet) {
  const Converted<std::string> failed = AnsiFromWide(L"a", Fit::kStrict, 12345);  // no such page
  EXPECT_FALSE(failed);
  EXPECT_NE(failed.error, 0u);
  EXPECT_EQ(failed.text, "");
  const Converted<std::wstring> unread = WideFromAnsi("a", 12345);
  EXPECT_FALSE(unread);
  EXPECT_NE(unread.error, 0u);
}

TEST(WindowsTextTest, WordsAnErrorWithoutItsPeriod) {
  const std::string text = SystemErrorText(ERROR_FILE_NOT_FOUND);
  EXPECT_FALSE(text.empty());
  EXPECT_NE(text.back(), '.');
  EXPECT_NE(text.back(), '\n');
  EXPECT_EQ(SystemErrorText(0x7FFFFFF0), "error 2147483632");  // no words for it
}

}  // namespace
