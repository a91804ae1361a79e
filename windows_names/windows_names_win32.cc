// SPDX-License-Identifier: MIT
#include <windows.h>

#include "windows_names.h"

int DecodeAnsiCodePage(std::string_view bytes, std::span<char16_t> wide) noexcept {
  if (bytes.empty()) return 0;
  const int units =
      MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()),
                          reinterpret_cast<wchar_t*>(wide.data()), static_cast<int>(wide.size()));
  return units > 0 ? units : -1;
}
