// SPDX-License-Identifier: MIT
// UTF-8 for the portable code: one decoder and the two encoders, UTF-8 and
// UTF-16, that the quoting, the console's text and the preview's case
// folding share. (On Windows the conversions of whole texts are the
// system's: windows_text.h.)
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// One character of UTF-8 at the start of some bytes: its code point and its
// length, or length 0 where they are not valid UTF-8 (cut short, overlong,
// a surrogate, beyond U+10FFFF).
struct Utf8Char {
  char32_t code;
  std::size_t length;
};
Utf8Char DecodeUtf8(std::string_view bytes);

// Appends the code point `code`, a Unicode scalar value (as DecodeUtf8
// gives one: no surrogate, at most U+10FFFF), in UTF-8 or in UTF-16.
void AppendUtf8(std::string& out, char32_t code);
void AppendUtf16(std::u16string& out, char32_t code);
