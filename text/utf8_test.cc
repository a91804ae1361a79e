// SPDX-License-Identifier: MIT
#include "utf8.h"

#include <gtest/gtest.h>

#include "text_test_cases.h"

namespace {

// `utf8` decoded whole into UTF-16, and encoded again: false at the first
// character that does not decode.
bool Decode(std::string_view utf8, std::u16string& utf16, std::string& again) {
  for (std::size_t at = 0; at < utf8.size();) {
    const Utf8Char c = DecodeUtf8(utf8.substr(at));
    if (c.length == 0) return false;
    AppendUtf16(utf16, c.code);
    AppendUtf8(again, c.code);
    at += c.length;
  }
  return true;
}

TEST(Utf8Test, DecodesAndEncodesEveryCase) {
  for (const TextCase& c : TextCases()) {
    SCOPED_TRACE(c.what);
    std::u16string utf16;
    std::string again;
    EXPECT_EQ(Decode(c.utf8, utf16, again), c.valid);
    if (!c.valid) continue;
    EXPECT_EQ(utf16, c.utf16);
    EXPECT_EQ(again, c.utf8);
  }
}

TEST(Utf8Test, TakesNoByteOfAnInvalidSequence) {
  for (const TextCase& c : TextCases()) {
    if (c.valid) continue;
    SCOPED_TRACE(c.what);
    EXPECT_EQ(DecodeUtf8(c.utf8).length, 0u);
  }
  EXPECT_EQ(DecodeUtf8("").length, 0u);  // nothing to decode
}

}  // namespace
