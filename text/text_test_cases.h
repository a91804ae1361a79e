// SPDX-License-Identifier: MIT
// The cases of the text tests, shared by the portable decoder's test and,
// on Windows, the system conversions' test: each must read them alike.
#pragma once

#include <string>
#include <vector>

// A text as UTF-8 and as UTF-16; `valid` false where the bytes are not
// UTF-8 (and `utf16` is then empty).
struct TextCase {
  const char* what;
  std::string utf8;
  std::u16string utf16;
  bool valid = true;
};

inline std::string Repeated(std::string_view text, int times) {
  std::string all;
  for (int i = 0; i < times; ++i) all += text;
  return all;
}
inline std::u16string Repeated(std::u16string_view text, int times) {
  std::u16string all;
  for (int i = 0; i < times; ++i) all += text;
  return all;
}

inline const std::vector<TextCase>& TextCases() {
  static const std::vector<TextCase> cases = {
      {"empty", "", u""},
      {"ASCII", "a-dsp.mp3", u"a-dsp.mp3"},
      {"the last of one byte, the first of two", "\x7f\xc2\x80", u"\u007f\u0080"},
      {"the last of two, the first of three", "\xdf\xbf\xe0\xa0\x80", u"\u07ff\u0800"},
      {"around the surrogates", "\xed\x9f\xbf\xee\x80\x80", u"\ud7ff\ue000"},
      {"the last of three, the first of four", "\xef\xbf\xbf\xf0\x90\x80\x80", u"\uffff\U00010000"},
      {"the last code point", "\xf4\x8f\xbf\xbf", u"\U0010FFFF"},
      // NTFS holds 255 UTF-16 units of a name: of three bytes each in UTF-8,
      // 765 bytes; and the longest name of the NTFS test, 728 bytes.
      {"255 units of three bytes", Repeated("\xe6\xad\x8c", 255), Repeated(u"\u6b4c", 255)},
      {"the NTFS test's longest name", Repeated("\xe6\xad\x8c", 240) + "-dsp.mp3",
       Repeated(u"\u6b4c", 240) + u"-dsp.mp3"},
      {"255 units in surrogate pairs", Repeated("\xf0\x9f\x8e\xb5", 127) + "x",
       Repeated(u"\U0001F3B5", 127) + u"x"},
      {"a byte that is never UTF-8", "\xff", u"", false},
      {"a lone continuation byte", "\x80", u"", false},
      {"cut short", "\xe6\xad", u"", false},
      {"an overlong '/'", "\xc0\xaf", u"", false},
      {"an overlong of three bytes", "\xe0\x80\xaf", u"", false},
      {"an overlong of four bytes", "\xf0\x8f\xbf\xbf", u"", false},
      {"beyond U+10FFFF", "\xf4\x90\x80\x80", u"", false},
      {"a lone high surrogate", "\xed\xa0\x80", u"", false},
      {"a lone low surrogate", "\xed\xbf\xbf", u"", false},
      {"a surrogate pair in six bytes", "\xed\xa0\xbc\xed\xbe\xb5", u"", false},
  };
  return cases;
}
