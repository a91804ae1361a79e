// SPDX-License-Identifier: MIT
// nametidy-path add|remove FOLDER: adds FOLDER to the user's PATH
// (HKCU\Environment Path) exactly once, or removes that entry, and tells
// running programs that the environment changed. The installer runs it:
// NSIS's own strings hold 1024 characters, and a longer PATH read into one
// would come back cut and be written back cut. Here the value is read
// whole, whatever its length, and its type (REG_EXPAND_SZ or REG_SZ) kept.
#include <windows.h>
// After windows.h, which it needs:
#include <shellapi.h>

#include <cstdio>
#include <string>

#include "user_path.h"

namespace {

std::u16string Expand(std::u16string_view entry) {
  const std::wstring text(entry.begin(), entry.end());
  std::wstring expanded(32768, L'\0');
  const DWORD length =
      ExpandEnvironmentStringsW(text.c_str(), expanded.data(), static_cast<DWORD>(expanded.size()));
  if (length == 0 || length > expanded.size()) return std::u16string(entry);
  return std::u16string(expanded.begin(), expanded.begin() + (length - 1));
}

bool Same(std::u16string_view a, std::u16string_view b) {
  return CompareStringOrdinal(reinterpret_cast<const wchar_t*>(a.data()),
                              static_cast<int>(a.size()),
                              reinterpret_cast<const wchar_t*>(b.data()),
                              static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

int Fail(const char* what, LSTATUS error) {
  std::fprintf(stderr, "nametidy-path: %s (error %ld)\n", what, static_cast<long>(error));
  return 1;
}

}  // namespace

int main() {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  const std::wstring verb = argc == 3 ? argv[1] : L"";
  if (verb != L"add" && verb != L"remove") {
    std::fprintf(stderr, "Usage: nametidy-path add|remove FOLDER\n");
    return 2;
  }
  const std::u16string folder(argv[2], argv[2] + wcslen(argv[2]));
  LocalFree(argv);

  HKEY key;
  LSTATUS status = RegCreateKeyExW(HKEY_CURRENT_USER, L"Environment", 0, nullptr, 0,
                                   KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &key, nullptr);
  if (status != ERROR_SUCCESS) return Fail("cannot open HKCU\\Environment", status);
  // The whole value, however long; a missing one is an empty PATH of the
  // type that PATH has.
  DWORD type = REG_EXPAND_SZ, size = 0;
  std::u16string path;
  status = RegQueryValueExW(key, L"Path", nullptr, &type, nullptr, &size);
  if (status == ERROR_FILE_NOT_FOUND) {
    type = REG_EXPAND_SZ;
  } else if (status != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) {
    RegCloseKey(key);
    return Fail("cannot read the user's PATH", status);
  } else {
    path.resize(size / sizeof(char16_t) + 1);
    size = static_cast<DWORD>(path.size() * sizeof(char16_t));
    status =
        RegQueryValueExW(key, L"Path", nullptr, &type, reinterpret_cast<BYTE*>(path.data()), &size);
    if (status != ERROR_SUCCESS) {
      RegCloseKey(key);
      return Fail("cannot read the user's PATH", status);
    }
    path.resize(size / sizeof(char16_t));
    while (!path.empty() && path.back() == u'\0') path.pop_back();
  }

  const std::u16string changed = verb == L"add" ? WithFolder(path, folder, Expand, Same)
                                                : WithoutFolder(path, folder, Expand, Same);
  if (changed != path || status == ERROR_FILE_NOT_FOUND) {
    if (changed.empty() && status == ERROR_FILE_NOT_FOUND) {
      RegCloseKey(key);
      return 0;  // nothing to remove from nothing
    }
    status = RegSetValueExW(key, L"Path", 0, type, reinterpret_cast<const BYTE*>(changed.c_str()),
                            static_cast<DWORD>((changed.size() + 1) * sizeof(char16_t)));
    RegCloseKey(key);
    if (status != ERROR_SUCCESS) return Fail("cannot write the user's PATH", status);
    // Explorer and the programs it starts read PATH again.
    SendMessageTimeoutW(HWND_BROADCAST, WM_SETTINGCHANGE, 0,
                        reinterpret_cast<LPARAM>(L"Environment"), SMTO_ABORTIFHUNG, 5000, nullptr);
    return 0;
  }
  RegCloseKey(key);
  return 0;
}
