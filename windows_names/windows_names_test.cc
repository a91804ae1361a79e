// SPDX-License-Identifier: MIT
#include "windows_names.h"

#include <gtest/gtest.h>

#include <string>

#ifdef _WIN32
#include "windows_text.h"
#else
#include <iconv.h>
#endif

namespace {

// `bytes` as Windows decodes them in `code_page`, the way the byte-string
// calls do in a process whose ANSI code page it is. Elsewhere iconv stands
// in for Windows' tables.
std::u16string Decode(const std::string& bytes, unsigned code_page) {
  std::u16string wide(bytes.size(), u'\0');
  if (bytes.empty()) return wide;
#ifdef _WIN32
  const Converted<std::wstring> decoded = WideFromAnsi(bytes, code_page);
  EXPECT_TRUE(decoded) << "not read in code page " << code_page << ": " << decoded.error;
  wide.assign(decoded.text.begin(), decoded.text.end());
#else
  const std::string from = code_page == 65001 ? "UTF-8" : "CP" + std::to_string(code_page);
  const iconv_t convert = iconv_open("UTF-16LE", from.c_str());
  if (convert == reinterpret_cast<iconv_t>(-1)) {
    ADD_FAILURE() << "no iconv table for " << from;
    return {};
  }
  char* in = const_cast<char*>(bytes.data());
  std::size_t in_left = bytes.size();
  char* out = reinterpret_cast<char*>(wide.data());
  std::size_t out_left = wide.size() * 2;
  EXPECT_NE(iconv(convert, &in, &in_left, &out, &out_left), static_cast<std::size_t>(-1))
      << "bytes not in " << from << ": " << testing::PrintToString(bytes);
  iconv_close(convert);
  wide.resize(wide.size() - out_left / 2);
#endif
  return wide;
}

struct NameCase {
  const char* bytes;
  unsigned code_page;
  NameFault fault;
};

void PrintTo(const NameCase& c, std::ostream* out) {
  *out << "cp" << c.code_page << " " << testing::PrintToString(std::string(c.bytes));
}

class NameFaultTest : public testing::TestWithParam<NameCase> {};

TEST_P(NameFaultTest, FindsTheFault) {
  const NameCase& c = GetParam();
  EXPECT_EQ(static_cast<int>(FindNameFault(Decode(c.bytes, c.code_page))),
            static_cast<int>(c.fault));
}

constexpr unsigned kUtf8 = 65001;
using enum NameFault;

INSTANTIATE_TEST_SUITE_P(
    OrdinaryNames, NameFaultTest,
    testing::Values(NameCase{"a-dsp.mp3", kUtf8, kNone}, NameCase{" leading space", kUtf8, kNone},
                    NameCase{".hidden", kUtf8, kNone}, NameCase{"a\x7f", kUtf8, kNone},
                    NameCase{"con-dsp.txt", kUtf8, kNone}, NameCase{"aux_x", kUtf8, kNone},
                    // Fullwidth reverse solidus and colon: ordinary characters
                    // where the code page holds them.
                    NameCase{"..\xef\xbc\xbcp-dsp.txt", kUtf8, kNone},
                    NameCase{"C\xef\xbc\x9a\xef\xbc\xbcx-dsp.txt", kUtf8, kNone}));

INSTANTIATE_TEST_SUITE_P(
    NoEntryOfThisDirectory, NameFaultTest,
    testing::Values(NameCase{"", kUtf8, kEmpty}, NameCase{".", kUtf8, kDotName},
                    NameCase{"..", kUtf8, kDotName}, NameCase{"...", kUtf8, kEndsInDot},
                    NameCase{"..\\p-dsp.txt", kUtf8, kReservedCharacter},
                    NameCase{"sub/b-dsp.txt", kUtf8, kReservedCharacter},
                    NameCase{"C:\\x-dsp.txt", kUtf8, kReservedCharacter},
                    NameCase{"a:b-dsp.txt", kUtf8, kReservedCharacter},
                    NameCase{"q?-dsp.txt", kUtf8, kReservedCharacter},
                    NameCase{"st*r-dsp.txt", kUtf8, kReservedCharacter},
                    NameCase{"lt<gt>-dsp.txt", kUtf8, kReservedCharacter},
                    NameCase{"pi|pe-dsp.txt", kUtf8, kReservedCharacter},
                    NameCase{"quo\"te-dsp.txt", kUtf8, kReservedCharacter},
                    NameCase{"tab\there", kUtf8, kControlCharacter},
                    NameCase{"\x1f", kUtf8, kControlCharacter},
                    NameCase{"a:b ", kUtf8, kReservedCharacter},  // the character first
                    NameCase{"y-dsp.mp3 ", kUtf8, kEndsInSpace},
                    NameCase{"x-dsp.mp3.", kUtf8, kEndsInDot},
                    NameCase{"x. ", kUtf8, kEndsInSpace}));

INSTANTIATE_TEST_SUITE_P(
    Devices, NameFaultTest,
    testing::Values(NameCase{"CON", kUtf8, kDeviceName}, NameCase{"prn", kUtf8, kDeviceName},
                    NameCase{"Aux.tar.gz", kUtf8, kDeviceName},
                    NameCase{"nul.x-dsp.y", kUtf8, kDeviceName},
                    NameCase{"com1 .mp3", kUtf8, kDeviceName}, NameCase{"COM9", kUtf8, kDeviceName},
                    NameCase{"lpt5.txt", kUtf8, kDeviceName}, NameCase{"COM0", kUtf8, kDeviceName},
                    NameCase{"lpt0.log", kUtf8, kDeviceName},
                    NameCase{"COM\xc2\xb9", kUtf8, kDeviceName},    // superscript one
                    NameCase{"lpt\xc2\xb2.x", kUtf8, kDeviceName},  // superscript two
                    NameCase{"Com\xc2\xb3", kUtf8, kDeviceName},    // superscript three
                    NameCase{"CONIN$", kUtf8, kDeviceName},
                    NameCase{"conout$.log", kUtf8, kDeviceName},
                    NameCase{"nul ", kUtf8, kEndsInSpace}));

INSTANTIATE_TEST_SUITE_P(
    NotDevices, NameFaultTest,
    testing::Values(NameCase{"COM10", kUtf8, kNone}, NameCase{"CONSOLE", kUtf8, kNone},
                    NameCase{"nul-x.txt", kUtf8, kNone}, NameCase{"xnul", kUtf8, kNone},
                    NameCase{"com", kUtf8, kNone}, NameCase{"LPT.txt", kUtf8, kNone},
                    NameCase{"COM\xc2\xb4", kUtf8, kNone},      // an acute accent
                    NameCase{"COM\xe2\x81\xb4", kUtf8, kNone},  // superscript four
                    NameCase{"\xef\xbc\xa3ON", kUtf8, kNone},   // fullwidth C
                    NameCase{"CONIN", kUtf8, kNone}));

// Where the ANSI code page is Windows-1252, best fit has already turned
// U+FF3C into 0x5C: the bytes are what the pass holds. The superscripts are
// single bytes there.
INSTANTIATE_TEST_SUITE_P(CodePage1252, NameFaultTest,
                         testing::Values(NameCase{"..\\p-dsp.txt", 1252, kReservedCharacter},
                                         NameCase{"C:\\x-dsp.txt", 1252, kReservedCharacter},
                                         NameCase{"caf\xe9-dsp.mp3", 1252, kNone},
                                         NameCase{"COM\xb9", 1252, kDeviceName},
                                         NameCase{"lpt\xb3.mp3", 1252, kDeviceName},
                                         NameCase{"COM\xbc", 1252, kNone}));  // one quarter

// In code page 932, 0x5C and 0x7C are also the trail bytes of ordinary
// characters: KATAKANA SO is 83 5C, HYOU 95 5C, PO 83 7C.
INSTANTIATE_TEST_SUITE_P(CodePage932, NameFaultTest,
                         testing::Values(NameCase{"\x83\x5c-dsp.txt", 932, kNone},
                                         NameCase{"\x95\x5c.txt", 932, kNone},
                                         NameCase{"\x83\x7c\x83\x5c", 932, kNone},
                                         NameCase{"a\\\x83\x5c.txt", 932, kReservedCharacter},
                                         NameCase{"\x83\x5c|x", 932, kReservedCharacter},
                                         NameCase{"\x83\x5c ", 932, kEndsInSpace},
                                         NameCase{"nul.\x83\x5c", 932, kDeviceName}));

TEST(WindowsNamesTest, DropsTrailingSpacesAndDotsAsWin32Does) {
  const struct {
    std::string_view name, stored;
  } kCases[] = {{"free ", "free"},
                {"x. . ", "x"},
                {"...", ""},
                {" ", ""},
                {"a.b", "a.b"},
                {".a", ".a"},
                {"\x83\x5c.", "\x83\x5c"},
                {"", ""},
                {"\xc3\xa9 ", "\xc3\xa9"}};
  for (const auto& c : kCases) EXPECT_EQ(WithoutTrailingSpacesAndDots(c.name), c.stored) << c.name;
  EXPECT_EQ(WithoutTrailingSpacesAndDots(std::u16string_view(u"x\u30bd. ")), u"x\u30bd");
}

TEST(WindowsNamesTest, JudgesTheOldNameFirst) {
  const struct {
    std::u16string_view old_name, new_name;
    NameFault fault;
    bool in_new_name;
  } kCases[] = {
      {u"a-dsp.mp3", u"a.mp3", kNone, false},
      {u"aux-dsp.txt", u"aux.txt", kDeviceName, true},
      {u"Prn-ego.log", u"Prn.log", kDeviceName, true},
      {u"nul.x-dsp.y", u"nul.x.y", kDeviceName, false},
      {u"y-dsp.mp3 ", u"y.mp3", kEndsInSpace, false},
      {u"_", u"", kEmpty, true},
      {u"a:b-dsp.txt", u"a:b.txt", kReservedCharacter, false},
  };
  for (const auto& c : kCases) {
    const RenameFault fault = FindRenameFault(c.old_name, c.new_name);
    EXPECT_EQ(static_cast<int>(fault.fault), static_cast<int>(c.fault));
    if (fault) {
      EXPECT_EQ(fault.in_new_name, c.in_new_name);
    }
  }
  EXPECT_EQ(FirstForbiddenCharacter(u"a\u30bd:b|c"), u':');
  EXPECT_EQ(FirstForbiddenCharacter(u"a.b"), 0);
}

TEST(WindowsNamesTest, JudgesByteNamesAsTheDecoderReadsThem) {
  // A decoder of Latin-1, and one that can read nothing.
  const AnsiDecoder latin1 = [](std::string_view bytes, std::span<char16_t> wide) {
    for (std::size_t i = 0; i < bytes.size(); ++i) wide[i] = static_cast<unsigned char>(bytes[i]);
    return static_cast<int>(bytes.size());
  };
  const AnsiDecoder none = [](std::string_view, std::span<char16_t>) { return -1; };
  EXPECT_FALSE(FindRenameFault("caf\xe9-dsp.mp3", "caf\xe9.mp3", latin1));
  EXPECT_EQ(FindRenameFault("COM\xb9-dsp", "COM\xb9", latin1).fault, kDeviceName);
  EXPECT_EQ(FindRenameFault("..\\p-dsp.txt", "..\\p.txt", latin1).fault, kReservedCharacter);
  EXPECT_EQ(FindRenameFault("_", "", latin1).fault, kEmpty);
  EXPECT_EQ(FindRenameFault("a-dsp", "a", none).fault, kUndecodable);
  // A decoder that reads "\x81_" as one character, as code page 932 does.
  const AnsiDecoder pairs = [](std::string_view bytes, std::span<char16_t> wide) {
    int units = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      const bool lead = static_cast<unsigned char>(bytes[i]) == 0x81 && i + 1 < bytes.size();
      wide[static_cast<std::size_t>(units++)] = lead ? u'\uff3c' : bytes[i];
      if (lead) ++i;
    }
    return units;
  };
  EXPECT_EQ(FindRenameFault("..\x81_p-dsp.txt", "..\x81_p.txt", pairs).fault,
            kUnderscoreInCharacter);
  EXPECT_EQ(FindRenameFault("\x81_bpm.txt", "\x81.txt", pairs).fault, kUnderscoreInCharacter);
  EXPECT_FALSE(FindRenameFault("\x81_bpm.txt", "\x81.txt", pairs).in_new_name);  // the old one's
  EXPECT_FALSE(FindRenameFault("\x81x_y-dsp.txt", "\x81x y.txt", pairs));
  EXPECT_EQ(FindRenameFault(std::string(256, 'a'), "a", latin1).fault, kUndecodable);
}

// Latin-1, but for the byte FF, which it cannot read.
int Latin1ButFF(std::string_view bytes, std::span<char16_t> wide) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\xff') return -1;
    wide[i] = static_cast<unsigned char>(bytes[i]);
  }
  return static_cast<int>(bytes.size());
}

TEST(WindowsNamesTest, NamesTheFaultOfTheOldNameFirstAndReadsUpTo255Bytes) {
  const std::string a255(255, 'a'), a256(256, 'a'), a259(259, 'a'), a260(260, 'a');
  const struct {
    std::string old_name, new_name;
    NameFault fault;
    bool in_new_name;
    char16_t character;
  } kCases[] = {
      // The pass holds 255 bytes of a name; a longer one (the search's
      // array holds 259, and then a NUL) is nothing that can be read.
      {a255, "a", kNone, false, 0},
      {a256, "a", kUndecodable, false, 0},
      {a259, "a", kUndecodable, false, 0},
      {a260, "a", kUndecodable, false, 0},
      {"a-dsp", a255, kNone, false, 0},
      {"a-dsp", a256, kUndecodable, true, 0},
      // Both names at fault: the old name's is named, with its character.
      {"a:b*-dsp", "a*b:", kReservedCharacter, false, u':'},
      {"a*b:-dsp", "a:b*", kReservedCharacter, false, u'*'},
      {"con-dsp.x ", "con.x", kEndsInSpace, false, 0},
      {"tab\tx:", "tab\tx", kControlCharacter, false, u'\t'},
      {"x\xff:y", "x\xff", kUndecodable, false, 0},
      {"a|b-dsp", "a|b", kReservedCharacter, false, u'|'},
      {"new-dsp.\xff", "new.\xff", kUndecodable, false, 0},
      // The old name sound, the new one at fault.
      {"aux-dsp", "aux", kDeviceName, true, 0},
      {"_", "", kEmpty, true, 0},
      {"a-dsp", "b\x01", kControlCharacter, true, u'\x01'},
      // A new name that cannot be read is that, not an empty one.
      {"a-dsp", "\xff", kUndecodable, true, 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::PrintToString(c.old_name) + " -> " + testing::PrintToString(c.new_name));
    const RenameFault fault = FindRenameFault(c.old_name, c.new_name, Latin1ButFF);
    EXPECT_EQ(static_cast<int>(fault.fault), static_cast<int>(c.fault));
    EXPECT_EQ(fault.in_new_name, c.in_new_name);
    EXPECT_EQ(static_cast<int>(fault.character), static_cast<int>(c.character));
  }
}

}  // namespace
