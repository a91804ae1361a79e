// SPDX-License-Identifier: MIT
// nametidy-path add|remove [--created] FOLDER: adds FOLDER to the user's
// PATH (HKCU\Environment Path) exactly once, or removes that entry, and
// tells running programs that the environment changed. The installer runs
// it, and records from its exit status whether the install added the entry
// (and made the value), so that the uninstaller takes off only that:
//   0  done: added, or removed (or nothing to remove)
//   1  the registry could not be read or written
//   2  wrong arguments
//   3  add: PATH names the folder already; nothing was changed
//   4  add: there was no Path value; it was made, holding the folder
// remove --created: the install made the value, so it is deleted, not left
// empty, once its last entry is gone.
// It is a program of its own because NSIS's strings hold 1024 characters, and a longer PATH read
// into one would come back cut and be written back cut. Here the value is read whole, whatever its
// length, and its type (REG_EXPAND_SZ or REG_SZ) kept.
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
  const std::wstring verb = argc >= 3 ? argv[1] : L"";
  const bool created = argc == 4 && verb == L"remove" && std::wstring(argv[2]) == L"--created";
  if (!((verb == L"add" || verb == L"remove") && argc == 3) && !created) {
    std::fprintf(stderr, "Usage: nametidy-path add|remove [--created] FOLDER\n");
    return 2;
  }
  const wchar_t* const last = argv[argc - 1];
  const std::u16string folder(last, last + wcslen(last));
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
  const bool missing = status == ERROR_FILE_NOT_FOUND;
  if (missing) {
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
  if (changed == path) {
    // The folder is there already, or there is nothing to remove; a value
    // that the install made and the user emptied goes too.
    status = ERROR_SUCCESS;
    if (created && !missing && path.empty()) status = RegDeleteValueW(key, L"Path");
    RegCloseKey(key);
    if (status != ERROR_SUCCESS) return Fail("cannot delete the empty PATH", status);
    return verb == L"add" ? 3 : 0;
  }
  if (created && changed.empty())
    status = RegDeleteValueW(key, L"Path");
  else
    status = RegSetValueExW(key, L"Path", 0, type, reinterpret_cast<const BYTE*>(changed.c_str()),
                            static_cast<DWORD>((changed.size() + 1) * sizeof(char16_t)));
  RegCloseKey(key);
  if (status != ERROR_SUCCESS) return Fail("cannot write the user's PATH", status);
  // Explorer and the programs it starts read PATH again.
  SendMessageTimeoutW(HWND_BROADCAST, WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(L"Environment"),
                      SMTO_ABORTIFHUNG, 5000, nullptr);
  return verb == L"add" && missing ? 4 : 0;
}
