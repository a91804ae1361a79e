// SPDX-License-Identifier: MIT
#include <windows.h>
// After windows.h, which they need:
#include <aclapi.h>
#include <sddl.h>

#include <cstring>
#include <vector>

#include "state_trust.h"  // first: it brings windows.h, which the others need
#include "windows_text.h"

namespace {

// Every right that changes the entry, what it holds, who may use it, or
// whether it is there at all. The generic rights and MAXIMUM_ALLOWED may
// stand for any of them.
constexpr ACCESS_MASK kWriting = GENERIC_WRITE | GENERIC_ALL | MAXIMUM_ALLOWED | WRITE_DAC |
                                 WRITE_OWNER | DELETE | FILE_WRITE_DATA | FILE_APPEND_DATA |
                                 FILE_WRITE_EA | FILE_WRITE_ATTRIBUTES | FILE_DELETE_CHILD;

const char kUnreadableList[] = "has an access list that cannot be read";

std::string SidText(PSID sid) {
  wchar_t* wide = nullptr;
  if (!ConvertSidToStringSidW(sid, &wide)) return {};
  const Converted<std::string> text = Utf8FromWide(wide);
  LocalFree(wide);
  return text ? text.text : std::string();
}

// `sid` for a message: S-1-1-0, and the account's name where the system
// knows it, as in "S-1-1-0 (Everyone)".
std::string Named(PSID sid) {
  std::string named = SidText(sid);
  if (named.empty()) named = "an account whose SID cannot be read";
  DWORD name_size = 0;
  DWORD domain_size = 0;
  SID_NAME_USE use;
  LookupAccountSidW(nullptr, sid, nullptr, &name_size, nullptr, &domain_size, &use);
  if (name_size == 0) return named;
  std::wstring name(name_size, L'\0');
  std::wstring domain(domain_size + 1, L'\0');
  if (!LookupAccountSidW(nullptr, sid, name.data(), &name_size, domain.data(), &domain_size, &use))
    return named;
  name.resize(std::wcslen(name.c_str()));
  domain.resize(std::wcslen(domain.c_str()));
  const Converted<std::string> account =
      Utf8FromWide(domain.empty() ? name : domain + L"\\" + name);
  return account && !account.text.empty() ? named + " (" + account.text + ")" : named;
}

// Whether `sid` may write to an entry of `user`'s that `user` owns: the user,
// the system, Administrators, and OWNER RIGHTS, which stands for the owner.
bool MayWrite(PSID sid, PSID user) {
  if (EqualSid(sid, user)) return true;
  const std::string text = SidText(sid);
  return text == "S-1-5-18" || text == "S-1-5-32-544" || text == "S-1-3-4";
}

// The user the process runs as, held in `buffer`; null where it cannot be
// found, with the error in GetLastError.
PSID ProcessUser(std::vector<BYTE>& buffer) {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return nullptr;
  DWORD size = 0;
  GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  buffer.resize(size);
  const bool read = size != 0 && GetTokenInformation(token, TokenUser, buffer.data(), size, &size);
  const DWORD error = GetLastError();
  CloseHandle(token);
  SetLastError(error);
  return read ? reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid : nullptr;
}

}  // namespace

std::string JudgeSecurity(PSECURITY_DESCRIPTOR descriptor, PSID user) {
  PSID owner = nullptr;
  BOOL defaulted = FALSE;
  if (!GetSecurityDescriptorOwner(descriptor, &owner, &defaulted) || owner == nullptr)
    return "has no owner";
  // The owner may always change the access list, whatever it says.
  if (!EqualSid(owner, user)) return "is owned by " + Named(owner) + ", not by you";

  BOOL present = FALSE;
  PACL list = nullptr;
  if (!GetSecurityDescriptorDacl(descriptor, &present, &list, &defaulted)) return kUnreadableList;
  if (!present || list == nullptr) return "has no access list, so anyone may write it";

  // Each entry is read within the list's bytes and its own: a descriptor
  // may come from anywhere.
  const BYTE* const end = reinterpret_cast<const BYTE*>(list) + list->AclSize;
  for (DWORD index = 0; index < list->AceCount; ++index) {
    void* entry = nullptr;
    if (!GetAce(list, index, &entry)) return kUnreadableList;
    const BYTE* const bytes = static_cast<const BYTE*>(entry);
    if (bytes + sizeof(ACE_HEADER) > end) return kUnreadableList;
    const ACE_HEADER* const header = static_cast<const ACE_HEADER*>(entry);
    const std::size_t size = header->AceSize;
    if (size < sizeof(ACE_HEADER) + sizeof(ACCESS_MASK) || bytes + size > end)
      return kUnreadableList;
    // For what is made inside a folder, not for the folder: an inherited
    // CREATOR OWNER entry is one (its copy that applies names the owner).
    if (header->AceFlags & INHERIT_ONLY_ACE) continue;

    std::size_t sid_at = sizeof(ACE_HEADER) + sizeof(ACCESS_MASK);
    switch (header->AceType) {
      case ACCESS_ALLOWED_ACE_TYPE:
      case ACCESS_ALLOWED_CALLBACK_ACE_TYPE:  // its condition may hold: it grants
        break;
      case ACCESS_ALLOWED_OBJECT_ACE_TYPE:
      case ACCESS_ALLOWED_CALLBACK_OBJECT_ACE_TYPE: {
        // Flags, then the GUIDs they say are there, then the SID.
        DWORD flags = 0;
        if (size < sid_at + sizeof(flags)) return kUnreadableList;
        std::memcpy(&flags, bytes + sid_at, sizeof(flags));
        sid_at += sizeof(flags);
        if (flags & ACE_OBJECT_TYPE_PRESENT) sid_at += sizeof(GUID);
        if (flags & ACE_INHERITED_OBJECT_TYPE_PRESENT) sid_at += sizeof(GUID);
        break;
      }
      case ACCESS_DENIED_ACE_TYPE:
      case ACCESS_DENIED_OBJECT_ACE_TYPE:
      case ACCESS_DENIED_CALLBACK_ACE_TYPE:
      case ACCESS_DENIED_CALLBACK_OBJECT_ACE_TYPE: continue;
      default:
        // Perhaps a grant, to someone this cannot tell.
        return "has an access entry of a kind not known here (type " +
               std::to_string(header->AceType) + ")";
    }
    ACCESS_MASK mask = 0;
    std::memcpy(&mask, bytes + sizeof(ACE_HEADER), sizeof(mask));
    if (!(mask & kWriting)) continue;

    // A SID: revision, count, six bytes of authority, then the count's
    // sub-authorities of four bytes each.
    if (size < sid_at + 8 || size - sid_at < 8 + 4 * std::size_t{bytes[sid_at + 1]})
      return "has an access entry that cannot be read";
    const PSID sid = const_cast<BYTE*>(bytes + sid_at);
    if (!IsValidSid(sid)) return "has an access entry that cannot be read";
    if (!MayWrite(sid, user)) return "may be written by " + Named(sid);
  }
  return {};
}

std::string JudgeKind(DWORD attributes, DWORD file_type, bool folder) {
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return "is a reparse point (a link or junction)";
  const bool is_folder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  if (folder && !is_folder) return "is not a folder";
  if (!folder && (is_folder || file_type != FILE_TYPE_DISK)) return "is not a regular file";
  return {};
}

std::string WhyNotTrustedHandle(HANDLE handle, bool folder) {
  BY_HANDLE_FILE_INFORMATION information;
  if (!GetFileInformationByHandle(handle, &information))
    return "cannot be checked: " + SystemErrorText(GetLastError());
  if (std::string wrong = JudgeKind(information.dwFileAttributes, GetFileType(handle), folder);
      !wrong.empty())
    return wrong;

  std::vector<BYTE> buffer;
  const PSID user = ProcessUser(buffer);
  if (user == nullptr) return "cannot be checked: " + SystemErrorText(GetLastError());
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  const DWORD error = GetSecurityInfo(handle, SE_FILE_OBJECT,
                                      OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
                                      nullptr, nullptr, nullptr, nullptr, &descriptor);
  if (error != ERROR_SUCCESS) return "cannot be checked: " + SystemErrorText(error);
  std::string why = JudgeSecurity(descriptor, user);
  LocalFree(descriptor);
  return why;
}

std::string WhyNotTrusted(const std::wstring& path, bool folder) {
  // Backup semantics to open a folder at all; the reparse point itself
  // rather than what it names.
  const HANDLE handle =
      CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES | READ_CONTROL,
                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                  FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return "cannot be opened: " + SystemErrorText(GetLastError());
  std::string why = WhyNotTrustedHandle(handle, folder);
  CloseHandle(handle);
  return why;
}
