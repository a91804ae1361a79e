// SPDX-License-Identifier: MIT
#include <windows.h>

#include <algorithm>
#include <climits>
#include <cwchar>

#include "windows_text.h"

namespace {

static_assert(kAnsiCodePage == CP_ACP && kUtf8CodePage == CP_UTF8);

// The Win32 calls count in int.
constexpr std::size_t kMaxUnits = INT_MAX;

// The code page a conversion runs in: CP_ACP as the number it stands for, so
// that an ANSI code page of UTF-8 is treated as UTF-8.
UINT Resolved(unsigned code_page) { return code_page == CP_ACP ? GetACP() : code_page; }

// WideCharToMultiByte into `bytes`, which is made larger if it is too small:
// the number of bytes, or 0 with GetLastError's number set.
int Encode(UINT code_page, DWORD flags, std::wstring_view wide, std::string& bytes, BOOL* used) {
  const int units = static_cast<int>(wide.size());
  int length = WideCharToMultiByte(code_page, flags, wide.data(), units, bytes.data(),
                                   static_cast<int>(bytes.size()), nullptr, used);
  if (length == 0 && GetLastError() == ERROR_INSUFFICIENT_BUFFER) {
    length = WideCharToMultiByte(code_page, flags, wide.data(), units, nullptr, 0, nullptr, used);
    if (length > 0) {
      bytes.resize(static_cast<std::size_t>(length));
      length = WideCharToMultiByte(code_page, flags, wide.data(), units, bytes.data(), length,
                                   nullptr, used);
    }
  }
  return length;
}

}  // namespace

ConvertedLength WideFromAnsi(std::string_view bytes, std::span<wchar_t> wide,
                             unsigned code_page) noexcept {
  if (bytes.empty()) return {};
  if (bytes.size() > kMaxUnits) return {0, ERROR_ARITHMETIC_OVERFLOW};
  // A size of 0 would ask for the length instead of the text.
  if (wide.empty()) return {0, ERROR_INSUFFICIENT_BUFFER};
  const auto decode = [&](DWORD flags) {
    return MultiByteToWideChar(code_page, flags, bytes.data(), static_cast<int>(bytes.size()),
                               wide.data(), static_cast<int>(std::min(wide.size(), kMaxUnits)));
  };
  // Checked first, so that what is not valid is known; then read as the
  // byte-string calls read it, with the default character.
  int units = decode(MB_ERR_INVALID_CHARS);
  const bool used_default = units == 0 && GetLastError() == ERROR_NO_UNICODE_TRANSLATION;
  if (used_default) units = decode(0);
  if (units == 0) return {0, GetLastError()};
  return {static_cast<std::size_t>(units), 0, used_default};
}

Converted<std::wstring> WideFromAnsi(std::string_view bytes, unsigned code_page) {
  std::wstring wide(bytes.size(), L'\0');  // never more units than bytes
  const ConvertedLength decoded = WideFromAnsi(bytes, wide, code_page);
  if (!decoded) return {{}, decoded.error};
  wide.resize(decoded.length);
  return {std::move(wide), 0, decoded.used_default};
}

Converted<std::wstring> WideFromUtf8(std::string_view bytes) {
  return WideFromAnsi(bytes, CP_UTF8);
}

Converted<std::string> AnsiFromWide(std::wstring_view wide, Fit fit, unsigned code_page) {
  if (wide.empty()) return {};
  if (wide.size() > kMaxUnits / 3) return {{}, ERROR_ARITHMETIC_OVERFLOW};
  std::string bytes(3 * wide.size(), '\0');  // UTF-8's most, and a double-byte page's
  const UINT page = Resolved(code_page);
  BOOL used = FALSE;
  int length;
  if (page == CP_UTF8) {
    // No best-fit flag and no default character for UTF-8: a lone surrogate
    // is found by the check, then written as U+FFFD.
    length = Encode(page, WC_ERR_INVALID_CHARS, wide, bytes, nullptr);
    if (length == 0 && GetLastError() == ERROR_NO_UNICODE_TRANSLATION) {
      used = TRUE;
      length = Encode(page, 0, wide, bytes, nullptr);
    }
  } else {
    length = Encode(page, fit == Fit::kStrict ? WC_NO_BEST_FIT_CHARS : 0, wide, bytes, &used);
  }
  if (length == 0) return {{}, GetLastError()};
  bytes.resize(static_cast<std::size_t>(length));
  return {std::move(bytes), 0, used != FALSE};
}

Converted<std::string> Utf8FromWide(std::wstring_view wide) {
  return AnsiFromWide(wide, Fit::kStrict, CP_UTF8);
}

std::string SystemErrorText(std::uint32_t error) {
  wchar_t text[512];
  DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                error, 0, text, static_cast<DWORD>(std::size(text)), nullptr);
  while (length > 0 && std::wcschr(L"\r\n. ", text[length - 1]) != nullptr) --length;
  if (length > 0)
    if (Converted<std::string> utf8 = Utf8FromWide({text, length})) return std::move(utf8.text);
  return "error " + std::to_string(error);
}
