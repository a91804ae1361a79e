// SPDX-License-Identifier: MIT
#include "version_info_win32.h"

#include <windows.h>

#include <filesystem>

#include "tool_runner.h"

std::wstring BesideTests(const std::wstring& file) { return TestsFolder() / file; }

std::wstring VersionString(const std::wstring& path, const wchar_t* name) {
  DWORD ignored = 0;
  std::string block(GetFileVersionInfoSizeW(path.c_str(), &ignored), '\0');
  // A size of 0 means that no version information was found, and it leaves the block empty.
  if (block.empty() ||
      !GetFileVersionInfoW(path.c_str(), 0, static_cast<DWORD>(block.size()), block.data()))
    return {};
  void* value = nullptr;
  UINT size = 0;
  const std::wstring query = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
  if (!VerQueryValueW(block.data(), query.c_str(), &value, &size) || size == 0) return {};
  // The size counts characters with the closing null, so "1.2" reports 4 and yields 3. The value
  // points into `block`, hence the copy.
  return std::wstring(static_cast<const wchar_t*>(value), size - 1);
}

std::wstring ProjectVersion() {
  // Widens char by char, which suits ASCII only. `sizeof` counts the literal's closing null, so
  // one is taken off.
  return std::wstring(NAMETIDY_VERSION, NAMETIDY_VERSION + sizeof NAMETIDY_VERSION - 1);
}
