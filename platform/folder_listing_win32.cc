// SPDX-License-Identifier: MIT
// The preview on Windows, where every directory compares names the way
// CompareStringOrdinal does with ignore-case, Windows' name rules refuse
// some renames, and a new name loses its trailing spaces and dots.
#include <windows.h>

#include <algorithm>
#include <cwchar>
#include <string>

#include "folder_listing.h"
#include "windows_names.h"
#include "windows_text.h"

namespace {

// What the pass's rename does before MoveFileA (rename_win32.cc):
// drop the new name's trailing spaces and dots, and refuse the names that
// Win32 would not read as one entry of the folder.
RenameVerdict WindowsRename(std::string_view old_name, std::string_view cleaned) {
  const std::string_view stored = WithoutTrailingSpacesAndDots(cleaned);
  return {FindRenameFault(old_name, stored, DecodeAnsiCodePage), stored};
}

// The key of a name that does not convert: its bytes, after one that no
// UTF-8 holds, so that it is one only with itself, never with every other
// such name nor with a folded one.
std::string UnfoldedKey(std::string_view name) { return std::string(1, '\xff').append(name); }

}  // namespace

const RenameRule kPlatformRenameRule = WindowsRename;
unsigned CodePageNumber() { return GetACP(); }
const bool kDotHides = false;

namespace {

// The names come from the wide calls, whole, and are turned into what the
// pass's byte-string calls would yield (in the ANSI code page, with best
// fit, as FindNextFileA writes them): a name too long for those is then
// seen as such, where FindNextFileA would cut it or fail. A name that
// cannot be turned so ends the listing with the error, as no name can
// stand for it.
std::int32_t ListNames(NameTable& names) {
  WIN32_FIND_DATAW found;
  const HANDLE search = FindFirstFileW(L"*", &found);
  if (search == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND ? 0 : static_cast<std::int32_t>(error);  // no entry
  }
  DWORD error = 0;
  for (;;) {
    const std::wstring_view wide{found.cFileName,
                                 wcsnlen(found.cFileName, std::size(found.cFileName))};
    const Converted<std::string> name = AnsiFromWide(wide, Fit::kBestFit);
    if (!name) {
      error = name.error;
      break;
    }
    // A name with a character that the code page has no exact form for is
    // yielded to the pass as its look-alike (or '?'): kept aside as itself.
    const bool ascii = std::ranges::all_of(wide, [](wchar_t unit) { return unit < 0x80; });
    const Converted<std::string> exact =
        ascii ? Converted<std::string>{} : AnsiFromWide(wide, Fit::kStrict);
    if (exact && exact.used_default) {
      const Converted<std::string> own = Utf8FromWide(wide);
      names.AddWithoutExactForm(name.text, own ? own.text : name.text);
    } else {
      names.Add(name.text);
    }
    if (!FindNextFileW(search, &found)) {
      error = GetLastError();  // ERROR_NO_MORE_FILES at the end
      break;
    }
  }
  FindClose(search);
  return error == ERROR_NO_MORE_FILES ? 0 : static_cast<std::int32_t>(error);
}

}  // namespace

std::int32_t ListDirectory(NameTable& names, std::vector<std::uint64_t>* serials) {
  const std::int32_t error = ListNames(names);
  if (serials != nullptr) serials->assign(names.size(), 0);  // FindNextFileA lists no file ID
  return error;
}

bool DirectoryFoldsCase(const NameTable&) { return true; }

std::string FoldCase(std::string_view name) {
  // Each UTF-16 unit raised by the system's own table: names that
  // CompareStringOrdinal with ignore-case takes to be one fold alike.
  Converted<std::wstring> stored = WideFromAnsi(name);
  if (!stored) return UnfoldedKey(name);
  if (!stored.text.empty())
    CharUpperBuffW(stored.text.data(), static_cast<DWORD>(stored.text.size()));
  Converted<std::string> folded = Utf8FromWide(stored.text);
  return folded ? std::move(folded.text) : UnfoldedKey(name);
}

bool SameName(std::string_view a, std::string_view b) {
  const Converted<std::wstring> wide_a = WideFromAnsi(a), wide_b = WideFromAnsi(b);
  if (!wide_a || !wide_b) return a == b;  // as FoldCase: one only with itself
  return CompareStringOrdinal(wide_a.text.data(), static_cast<int>(wide_a.text.size()),
                              wide_b.text.data(), static_cast<int>(wide_b.text.size()),
                              TRUE) == CSTR_EQUAL;
}

// NTFS and FAT compare names by the volume's table of capitals; the
// system's own, with which the pass's listing is compared, stands for it.
bool FolderFoldsCase() { return true; }

std::string FoldRecordedName(std::string_view name) {
  const Converted<std::wstring> converted = WideFromUtf8(name);
  std::wstring wide = converted ? converted.text : std::wstring();
  if (wide.empty()) return std::string(name);
  CharUpperBuffW(wide.data(), static_cast<DWORD>(wide.size()));
  const Converted<std::string> folded = Utf8FromWide(wide);
  return folded ? folded.text : std::string(name);
}
