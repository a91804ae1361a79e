// SPDX-License-Identifier: MIT
// The listing on Linux: the pass's own search, and a folder that folds case
// found by looking a name up in other capitals.
#include <fcntl.h>
#include <locale.h>
#include <sys/stat.h>
#include <wctype.h>

#include "ascii.h"
#include "folder.h"
#include "folder_listing.h"
#include "utf8.h"

std::int32_t ListDirectory(NameTable& names, std::vector<std::uint64_t>* serials) {
  DirectorySearch search;
  for (OpenSearch(search); SearchStatus == 0; FindNextEntry(search)) {
    names.Add(ViewName(search.name));
    if (serials != nullptr) serials->push_back(SearchSerial(search));
  }
  const std::int32_t status = SearchStatus;
  CloseSearch(search);
  return status == kNoMoreEntries ? 0 : status;
}

const bool kDotHides = true;

// Every name a directory lists is one of its entries, and a rename is
// tried onto the cleaned name as it is.
const RenameRule kPlatformRenameRule = nullptr;

// Names are bytes, each its own exact form.
unsigned CodePageNumber() { return 0; }

bool DirectoryFoldsCase(const NameTable& names) {
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string name(names[i]);
    // Every letter's case turned round, not raised: a name of capitals
    // must change too.
    std::string flipped = name;
    for (char& c : flipped) {
      if (c >= 'a' && c <= 'z')
        c = static_cast<char>(c - 0x20);
      else if (c >= 'A' && c <= 'Z')
        c = static_cast<char>(c + 0x20);
    }
    if (flipped == name) continue;  // no letters to change
    // Found under the changed name, which no entry bears: the entry itself.
    // (Inode numbers cannot tell: through FUSE, two spellings of one name
    // may get two.)
    struct stat looked_up;
    if (fstatat(AT_FDCWD, flipped.c_str(), &looked_up, AT_SYMLINK_NOFOLLOW) != 0) return false;
    for (std::size_t j = 0; j < names.size(); ++j)
      if (names[j] == flipped) return false;  // another entry: case counts here
    return true;
  }
  return false;  // no letters to tell by, nor names that differ in case only
}

std::string FoldCase(std::string_view name) {
  // Letters beyond ASCII fold too, by Unicode's simple case mapping, as the
  // upcase tables of exFAT and NTFS do; bytes that are not UTF-8 stay.
  static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
  std::string folded;
  folded.reserve(name.size());
  for (std::size_t at = 0; at < name.size();) {
    const auto [code, length] = DecodeUtf8(name.substr(at));  // ASCII too
    if (length == 0) {
      folded += name[at++];
      continue;
    }
    char32_t upper = UpperAsciiChar(code);
    if (code >= 0x80 && utf8)
      upper = static_cast<char32_t>(towupper_l(static_cast<wint_t>(code), utf8));
    AppendUtf8(folded, upper);
    at += length;
  }
  return folded;
}

bool SameName(std::string_view a, std::string_view b) { return FoldCase(a) == FoldCase(b); }

bool FolderFoldsCase() {
  NameTable names;
  return ListDirectory(names) == 0 && DirectoryFoldsCase(names);
}

std::string FoldRecordedName(std::string_view name) { return FoldCase(name); }
