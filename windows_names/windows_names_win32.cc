// SPDX-License-Identifier: MIT
#include "windows_names.h"
#include "windows_text.h"

int DecodeAnsiCodePage(std::string_view bytes, std::span<char16_t> wide) noexcept {
  // UTF-16 either way: wchar_t is char16_t's size on Windows.
  const ConvertedLength decoded =
      WideFromAnsi(bytes, {reinterpret_cast<wchar_t*>(wide.data()), wide.size()});
  return decoded ? static_cast<int>(decoded.length) : -1;
}
