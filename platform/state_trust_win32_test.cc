// SPDX-License-Identifier: MIT
#include <windows.h>
// After windows.h, which they need:
#include <gtest/gtest.h>
#include <sddl.h>
#include <winioctl.h>

#include <cstring>
#include <cwchar>
#include <fstream>
#include <vector>

#include "scratch_dir.h"
#include "state_trust.h"  // first: it brings windows.h, which the others need
#include "windows_text.h"

namespace {

// The user of the descriptors below, and another.
const std::wstring kUser = L"S-1-5-21-1-2-3-1001";
const std::wstring kOther = L"S-1-5-21-1-2-3-1002";

struct Sid {
  explicit Sid(const std::wstring& text) { ConvertStringSidToSidW(text.c_str(), &sid); }
  ~Sid() { LocalFree(sid); }
  Sid(const Sid&) = delete;
  Sid& operator=(const Sid&) = delete;
  PSID sid = nullptr;
};

// The answer of JudgeSecurity for the user kUser, and `expected`: "" for
// trusted, else how the answer begins (an account's name, after its SID,
// is in the system's language).
void ExpectJudged(PSECURITY_DESCRIPTOR descriptor, const std::string& expected) {
  const Sid user(kUser);
  ASSERT_NE(user.sid, nullptr);
  const std::string why = JudgeSecurity(descriptor, user.sid);
  if (expected.empty())
    EXPECT_EQ(why, "");
  else
    EXPECT_TRUE(why.starts_with(expected)) << why;
}

TEST(JudgeSecurityTest, TrustsWhatOnlyTheUserSystemAndAdministratorsMayWrite) {
  // The usual access list of a profile's folder, for the user kUser.
  const std::wstring mine =
      L"O:" + kUser + L"D:(A;OICI;FA;;;" + kUser + L")(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)";
  const struct {
    std::wstring sddl;
    std::string expected;
  } kCases[] = {
      {mine, ""},
      {L"O:" + kOther + L"D:(A;;FA;;;" + kUser + L")",
       "is owned by " + Utf8FromWide(kOther).text + ", not by you"},
      {L"O:BAD:(A;;FA;;;" + kUser + L")", "is owned by S-1-5-32-544"},
      {L"D:(A;;FA;;;" + kUser + L")", "has no owner"},
      {mine + L"(A;;FW;;;WD)", "may be written by S-1-1-0"},
      {mine + L"(A;;FR;;;BU)", ""},
      {mine + L"(A;;0x1200a9;;;BU)", ""},                                // read and execute
      {mine + L"(A;;0x1301bf;;;BU)", "may be written by S-1-5-32-545"},  // modify
      {mine + L"(A;;0x4;;;AU)", "may be written by S-1-5-11"},           // FILE_APPEND_DATA alone
      {mine + L"(A;OICIIO;FA;;;WD)", ""},  // for what is made inside only
      {mine + L"(A;OICIIO;GA;;;CO)", ""},
      {mine + L"(A;;FA;;;CO)", "may be written by S-1-3-0"},
      {mine + L"(A;;FA;;;OW)", ""},  // the owner, who is the user
      {mine + L"(A;;GA;;;" + kOther + L")", "may be written by " + Utf8FromWide(kOther).text},
      {L"O:" + kUser + L"D:(D;;FA;;;" + kUser + L")(A;;FA;;;" + kUser + L")", ""},
      // A deny entry neither refuses nor makes up for a grant.
      {mine + L"(D;;FA;;;WD)", ""},
      {mine + L"(D;;FA;;;WD)(A;;FA;;;WD)", "may be written by S-1-1-0"},
      {L"O:" + kUser + L"D:", ""},  // an empty list: nobody may write
  };
  for (const auto& entry : kCases) {
    SCOPED_TRACE(Utf8FromWide(entry.sddl).text);
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(
        entry.sddl.c_str(), SDDL_REVISION_1, &descriptor, nullptr))
        << SystemErrorText(GetLastError());
    ExpectJudged(descriptor, entry.expected);
    LocalFree(descriptor);
  }
}

TEST(JudgeSecurityTest, RefusesEveryRightThatWrites) {
  const struct {
    ACCESS_MASK mask;
    bool writes;
  } kRights[] = {
      {GENERIC_WRITE, true},         {GENERIC_ALL, true},
      {MAXIMUM_ALLOWED, true},       {WRITE_DAC, true},
      {WRITE_OWNER, true},           {DELETE, true},
      {FILE_WRITE_DATA, true},       {FILE_APPEND_DATA, true},
      {FILE_WRITE_EA, true},         {FILE_WRITE_ATTRIBUTES, true},
      {FILE_DELETE_CHILD, true},     {GENERIC_READ, false},
      {GENERIC_EXECUTE, false},      {FILE_READ_DATA, false},
      {FILE_READ_EA, false},         {FILE_EXECUTE, false},
      {FILE_READ_ATTRIBUTES, false}, {READ_CONTROL, false},
      {SYNCHRONIZE, false},
  };
  for (const auto& right : kRights) {
    wchar_t mask[16];
    swprintf(mask, 16, L"0x%lx", right.mask);
    const std::wstring sddl = L"O:" + kUser + L"D:(A;;" + mask + L";;;WD)";
    SCOPED_TRACE(Utf8FromWide(sddl).text);
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1,
                                                                     &descriptor, nullptr));
    ExpectJudged(descriptor, right.writes ? "may be written by S-1-1-0" : "");
    LocalFree(descriptor);
  }
}

// An access entry as its bytes: the header, the mask, for an object entry
// its flags and the GUIDs they name, the SID, then `trailing` bytes (a
// callback entry's condition).
std::vector<BYTE> Entry(BYTE type, ACCESS_MASK mask, const std::wstring& sid, DWORD object_flags,
                        std::size_t trailing = 0) {
  const Sid account(sid);
  const bool object =
      type == ACCESS_ALLOWED_OBJECT_ACE_TYPE || type == ACCESS_ALLOWED_CALLBACK_OBJECT_ACE_TYPE;
  std::vector<BYTE> bytes(sizeof(ACE_HEADER));
  const auto put = [&bytes](const void* from, std::size_t size) {
    const BYTE* const start = static_cast<const BYTE*>(from);
    bytes.insert(bytes.end(), start, start + size);
  };
  put(&mask, sizeof(mask));
  if (object) {
    put(&object_flags, sizeof(object_flags));
    const GUID guid = {0x12345678, 0x9abc, 0xdef0, {1, 2, 3, 4, 5, 6, 7, 8}};
    if (object_flags & ACE_OBJECT_TYPE_PRESENT) put(&guid, sizeof(guid));
    if (object_flags & ACE_INHERITED_OBJECT_TYPE_PRESENT) put(&guid, sizeof(guid));
  }
  put(account.sid, GetLengthSid(account.sid));
  bytes.resize(bytes.size() + trailing, 0);
  const ACE_HEADER header = {type, 0, static_cast<WORD>(bytes.size())};
  std::memcpy(bytes.data(), &header, sizeof(header));
  return bytes;
}

TEST(JudgeSecurityTest, ReadsTheEntriesThatAccessStringsCannotGiveHere) {
  // Wine reads neither object nor callback entries from an access string,
  // and makes an empty list of NO_ACCESS_CONTROL: these are made by hand.
  constexpr DWORD kBoth = ACE_OBJECT_TYPE_PRESENT | ACE_INHERITED_OBJECT_TYPE_PRESENT;
  std::vector<BYTE> cut = Entry(ACCESS_ALLOWED_ACE_TYPE, FILE_WRITE_DATA, L"WD", 0);
  cut.resize(16);  // Everyone's SID without its one sub-authority
  cut[2] = 16;
  std::vector<BYTE> unknown_sid = Entry(ACCESS_ALLOWED_ACE_TYPE, FILE_WRITE_DATA, L"WD", 0);
  unknown_sid[8] = 2;  // a SID revision that is not
  const struct {
    const char* what;
    bool present;
    bool list;
    std::vector<std::vector<BYTE>> entries;
    std::string expected;
  } kCases[] = {
      {"a NULL list", true, false, {}, "has no access list, so anyone may write it"},
      {"no list at all", false, false, {}, "has no access list, so anyone may write it"},
      {"an object entry for the user",
       true,
       true,
       {Entry(ACCESS_ALLOWED_OBJECT_ACE_TYPE, GENERIC_ALL, kUser, kBoth)},
       ""},
      {"an object entry for Everyone",
       true,
       true,
       {Entry(ACCESS_ALLOWED_OBJECT_ACE_TYPE, FILE_WRITE_DATA, L"WD", kBoth)},
       "may be written by S-1-1-0"},
      {"an object entry with one GUID",
       true,
       true,
       {Entry(ACCESS_ALLOWED_OBJECT_ACE_TYPE, FILE_WRITE_DATA, L"WD",
              ACE_INHERITED_OBJECT_TYPE_PRESENT)},
       "may be written by S-1-1-0"},
      {"a callback entry",
       true,
       true,
       {Entry(ACCESS_ALLOWED_CALLBACK_ACE_TYPE, DELETE, L"WD", 0, 8)},
       "may be written by S-1-1-0"},
      {"a callback object entry",
       true,
       true,
       {Entry(ACCESS_ALLOWED_CALLBACK_OBJECT_ACE_TYPE, WRITE_DAC, L"BU", 0, 8)},
       "may be written by S-1-5-32-545"},
      {"an entry of an unknown kind",
       true,
       true,
       {Entry(0x42, 0, L"WD", 0)},
       "has an access entry of a kind not known here (type 66)"},
      {"a cut entry", true, true, {cut}, "has an access entry that cannot be read"},
      {"a SID of an unknown revision",
       true,
       true,
       {unknown_sid},
       "has an access entry that cannot be read"},
  };
  const Sid user(kUser);
  for (const auto& entry : kCases) {
    SCOPED_TRACE(entry.what);
    alignas(DWORD) BYTE list[512];
    ASSERT_TRUE(InitializeAcl(reinterpret_cast<PACL>(list), sizeof(list), ACL_REVISION_DS));
    for (const std::vector<BYTE>& bytes : entry.entries)
      ASSERT_TRUE(AddAce(reinterpret_cast<PACL>(list), ACL_REVISION_DS, MAXDWORD,
                         const_cast<BYTE*>(bytes.data()), static_cast<DWORD>(bytes.size())));
    SECURITY_DESCRIPTOR descriptor;
    ASSERT_TRUE(InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION));
    ASSERT_TRUE(SetSecurityDescriptorOwner(&descriptor, user.sid, FALSE));
    if (entry.present) {
      ASSERT_TRUE(SetSecurityDescriptorDacl(
          &descriptor, TRUE, entry.list ? reinterpret_cast<PACL>(list) : nullptr, FALSE));
    }
    ExpectJudged(&descriptor, entry.expected);
  }
}

class WhyNotTrustedTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(CreateDirectoryW(folder_.c_str(), nullptr));
    std::ofstream(std::filesystem::path(file_), std::ios::binary) << "a record";
  }
  ScratchDir scratch_;
  const std::wstring folder_ = (scratch_.path() / "state").wstring();
  const std::wstring file_ = folder_ + L"\\000001.pass";
};

TEST_F(WhyNotTrustedTest, TrustsTheFoldersAndFilesTheUserMakes) {
  EXPECT_EQ(WhyNotTrusted(folder_, true), "");
  EXPECT_EQ(WhyNotTrusted(file_, false), "");
  EXPECT_EQ(WhyNotTrusted(folder_, false), "is not a regular file");
  EXPECT_EQ(WhyNotTrusted(file_, true), "is not a folder");
  EXPECT_TRUE(WhyNotTrusted(folder_ + L"\\gone", true).starts_with("cannot be opened: "));

  // As the records are read: through a handle for reading.
  const HANDLE handle = CreateFileW(file_.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(handle, INVALID_HANDLE_VALUE);
  EXPECT_EQ(WhyNotTrustedHandle(handle, false), "");
  CloseHandle(handle);
}

// A reparse point (a junction, a symbolic link) is neither a folder nor a
// file of the user's, whatever it names. Wine makes none (FSCTL_SET_REPARSE_
// POINT is not supported there, CreateSymbolicLinkW makes nothing), so the
// decision is tested on the attributes a handle of one reports.
TEST(JudgeKindTest, TakesOnlyAPlainFolderOrFileOfTheDisk) {
  const struct {
    DWORD attributes, type;
    bool folder;
    const char* want;
  } cases[] = {
      {FILE_ATTRIBUTE_DIRECTORY, FILE_TYPE_DISK, true, ""},
      {FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN, FILE_TYPE_DISK, true, ""},
      {FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT, FILE_TYPE_DISK, true,
       "is a reparse point (a link or junction)"},
      {FILE_ATTRIBUTE_ARCHIVE, FILE_TYPE_DISK, true, "is not a folder"},
      {FILE_ATTRIBUTE_ARCHIVE, FILE_TYPE_DISK, false, ""},
      {FILE_ATTRIBUTE_NORMAL, FILE_TYPE_DISK, false, ""},
      {FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_REPARSE_POINT, FILE_TYPE_DISK, false,
       "is a reparse point (a link or junction)"},
      {FILE_ATTRIBUTE_DIRECTORY, FILE_TYPE_DISK, false, "is not a regular file"},
      {FILE_ATTRIBUTE_NORMAL, FILE_TYPE_PIPE, false, "is not a regular file"},
      {FILE_ATTRIBUTE_NORMAL, FILE_TYPE_CHAR, false, "is not a regular file"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(JudgeKind(c.attributes, c.type, c.folder), c.want)
        << std::hex << c.attributes << " " << c.type << " " << c.folder;
}

}  // namespace
