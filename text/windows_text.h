// SPDX-License-Identifier: MIT
// The text of the Windows programs and tests, each piece written once
// (Windows only):
// - UTF-8 and the ANSI code page to UTF-16 and back, by the system's tables;
// - the system's words for an error number.
// A conversion that fails says so, with the system's error number, and has
// no text: an empty text is a name only where the conversion succeeded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// The process's ANSI code page (CP_ACP): UTF-8 where the programs' manifest
// is honoured, the locale's elsewhere. Any Windows code page number may be
// given instead.
constexpr unsigned kAnsiCodePage = 0;
constexpr unsigned kUtf8CodePage = 65001;  // CP_UTF8

// How a character that the code page lacks is written in it.
enum class Fit : std::uint8_t {
  // As the byte-string calls (FindNextFileA) write it: a look-alike where
  // the code page has one ("best fit": in 1252 U+FF3C becomes '\' and
  // U+0100 'A'), else the default character '?'.
  kBestFit,
  // Never a look-alike: the default character, which `used_default` tells.
  kStrict,
};
// UTF-8 has every character, so there is no best fit to choose there: both
// write the same, and only a lone surrogate is written as the default
// character U+FFFD. (Windows refuses the best-fit flags for CP_UTF8; they
// are never passed for it, nor for an ANSI code page that is UTF-8.)

// What a conversion made.
template <typename Text>
struct Converted {
  Text text{};
  std::uint32_t error = 0;  // 0; else GetLastError's number, and no text
  // The text holds the default character ('?', U+FFFD) for something that
  // has no form in it: a character the code page lacks, bytes that are not
  // valid in the code page, a lone surrogate. A look-alike does not count.
  bool used_default = false;
  explicit operator bool() const noexcept { return error == 0; }
};

// `bytes` of UTF-8, or of `code_page`, in UTF-16. Bytes that are not valid
// there become the default character (U+FFFD in UTF-8), as the byte-string
// calls read them.
Converted<std::wstring> WideFromUtf8(std::string_view bytes);
Converted<std::wstring> WideFromAnsi(std::string_view bytes, unsigned code_page = kAnsiCodePage);

// WideFromAnsi into `wide`, allocating nothing: how many units it wrote.
// Fails with ERROR_INSUFFICIENT_BUFFER where they do not fit (never where
// `wide` has a unit a byte).
struct ConvertedLength {
  std::size_t length = 0;
  std::uint32_t error = 0;  // as in Converted
  bool used_default = false;
  explicit operator bool() const noexcept { return error == 0; }
};
ConvertedLength WideFromAnsi(std::string_view bytes, std::span<wchar_t> wide,
                             unsigned code_page = kAnsiCodePage) noexcept;

// `wide` in UTF-8, and in `code_page` as `fit` says.
Converted<std::string> Utf8FromWide(std::wstring_view wide);
Converted<std::string> AnsiFromWide(std::wstring_view wide, Fit fit,
                                    unsigned code_page = kAnsiCodePage);

// The system's words for the error number `error` (FormatMessageW), in
// UTF-8 and without the closing period and line end; "error N" where the
// system has none.
std::string SystemErrorText(std::uint32_t error);
