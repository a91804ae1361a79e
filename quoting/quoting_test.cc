// SPDX-License-Identifier: MIT
#include "quoting.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

struct QuoteCase {
  const char* name;
  const char* quoted;
};

void PrintTo(const QuoteCase& c, std::ostream* out) {
  *out << testing::PrintToString(std::string(c.name));
}

class ShellQuoteTest : public testing::TestWithParam<QuoteCase> {};

TEST_P(ShellQuoteTest, QuotesAsTheShellReadsIt) {
  EXPECT_EQ(ShellQuote(GetParam().name), GetParam().quoted);
}

INSTANTIATE_TEST_SUITE_P(Safe, ShellQuoteTest,
                         testing::Values(QuoteCase{"Title.mp3", "Title.mp3"},
                                         QuoteCase{"azAZ09", "azAZ09"},  // each range's ends
                                         QuoteCase{"a-b_c,d+e%f@g=h:i^j", "a-b_c,d+e%f@g=h:i^j"},
                                         QuoteCase{"caf\xc3\xa9\xe2\x99\xab\xf0\x9f\x8e\xb5",
                                                   "caf\xc3\xa9\xe2\x99\xab\xf0\x9f\x8e\xb5"}));

INSTANTIATE_TEST_SUITE_P(ShellSpecial, ShellQuoteTest,
                         testing::Values(QuoteCase{"", "''"},
                                         QuoteCase{"Artist - Title.mp3", "'Artist - Title.mp3'"},
                                         QuoteCase{"trail ", "'trail '"},  // a trailing space shows
                                         QuoteCase{"a -> b", "'a -> b'"},  // no false arrow
                                         QuoteCase{"it's", "'it'\\''s'"}, QuoteCase{"'", "\\'"},
                                         QuoteCase{"$(rm -rf ~)*", "'$(rm -rf ~)*'"},
                                         QuoteCase{"back\\slash", "'back\\slash'"},
                                         QuoteCase{"-n", "-n"}, QuoteCase{"~x", "'~x'"},
                                         // just beyond a to z and A to Z
                                         QuoteCase{"`", "'`'"}, QuoteCase{"{", "'{'"},
                                         QuoteCase{"[", "'['"}));

INSTANTIATE_TEST_SUITE_P(
    Unshowable, ShellQuoteTest,
    testing::Values(QuoteCase{"a\nb", "'a'$'\\n''b'"}, QuoteCase{"\t", "$'\\t'"},
                    QuoteCase{"\x1b]0;owned\x07", "$'\\033'']0;owned'$'\\a'"},  // a terminal escape
                    QuoteCase{"\x7f\x01", "$'\\177\\001'"},
                    QuoteCase{"\x1f", "$'\\037'"},                    // the last C0 control
                    QuoteCase{"\xff\xfe", "$'\\377\\376'"},           // not UTF-8
                    QuoteCase{"\xc3", "$'\\303'"},                    // cut short
                    QuoteCase{"\xc0\xaf", "$'\\300\\257'"},           // overlong
                    QuoteCase{"\xed\xa0\x80", "$'\\355\\240\\200'"},  // a surrogate
                    QuoteCase{"\xc2\x9b", "$'\\302\\233'"},           // C1 control
                    QuoteCase{"abc\xe2\x80\xae"
                              "3pm.exe",
                              "'abc'$'\\342\\200\\256''3pm.exe'"},
                    QuoteCase{"dup\xe2\x80\x8b-dsp.mp3",
                              "'dup'$'\\342\\200\\213''-dsp.mp3'"},              // U+200B
                    QuoteCase{"\xef\xbb\xbfx", "$'\\357\\273\\277''x'"},         // U+FEFF
                    QuoteCase{"\xd8\x9c", "$'\\330\\234'"},                      // U+061C
                    QuoteCase{"a\xe2\x80\xa8", "'a'$'\\342\\200\\250'"},         // U+2028
                    QuoteCase{"\xe2\x80\xa9", "$'\\342\\200\\251'"},             // U+2029
                    QuoteCase{"\xf3\xa0\x80\x80", "$'\\363\\240\\200\\200'"},    // U+E0000
                    QuoteCase{"\xf3\xa0\x80\x81", "$'\\363\\240\\200\\201'"},    // U+E0001
                    QuoteCase{"\xf3\xa0\x81\xbf", "$'\\363\\240\\201\\277'"}));  // U+E007F

// The highlight as "[" and "]", and the marked bytes as "^" under a name.
TEST(ShellQuoteHighlightTest, HighlightsTheMarkedBytesAloneNeverAQuote) {
  const struct {
    std::string name, marks, quoted;
  } kCases[] = {
      {"x-ds.mp3", " ^^^", "x[-ds].mp3"},
      {"a b", "  ^", "'a [b]'"},
      {"Caf\xe9_x.mp3", "    ^", "'Caf'$'\\351''[_]x.mp3'"},  // a quote opens before it
      {"a_\xe9", " ^^", "'a[_]'$'[\\351]'"},                  // a quote closes after it
      {"\n-dsp", " ^^^^", "$'\\n''[-dsp]'"},
      {"it's_x-dsp", "    ^ ^^^^", "'it'\\''s[_]x[-dsp]'"},
      {"a\xe2\x80\x8b-dsp.mp3", "    ^^^^", "'a'$'\\342\\200\\213''[-dsp].mp3'"},
  };
  for (const auto& c : kCases) {
    std::vector<bool> highlight(c.name.size(), false);
    for (std::size_t i = 0; i < c.marks.size(); ++i) highlight[i] = c.marks[i] == '^';
    std::string shown = ShellQuote(c.name, highlight);
    for (const auto& [code, mark] : {std::pair{"\x1b[1;31m", "["}, std::pair{"\x1b[0m", "]"}})
      for (std::size_t at; (at = shown.find(code)) != std::string::npos;)
        shown.replace(at, std::string_view(code).size(), mark);
    EXPECT_EQ(shown, c.quoted) << testing::PrintToString(c.name);
  }
}

// The UTF-8 encoding of `code`, which may be a surrogate.
std::string Utf8(char32_t code) {
  std::string out;
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
  return out;
}

// Every byte of `bytes` as a $'...' escape.
std::string Escaped(std::string_view bytes) {
  std::string out = "$'";
  for (const char byte : bytes) {
    const auto b = static_cast<unsigned char>(byte);
    out += '\\';
    out += static_cast<char>('0' + (b >> 6));
    out += static_cast<char>('0' + ((b >> 3) & 7));
    out += static_cast<char>('0' + (b & 7));
  }
  return out + "'";
}

// The characters that are invisible or change how the text around them
// shows, taken from the Unicode Character Database: general categories Cf,
// Zl and Zp, and the bidirectional controls.
struct EscapedRun {
  char32_t first, last;
  char32_t before;
  const char* before_category;
  char32_t after;
  const char* after_category;
};
constexpr EscapedRun kEscapedRuns[] = {
#include "escaped_characters.inc"
};

// Whether a character of `category` shows as itself: letters, marks,
// numbers, punctuation, symbols and spaces, but not controls, surrogates,
// private use or unassigned code points, whose showing this does not fix.
bool ShowsAsItself(std::string_view category) {
  return category.find_first_of("LMNPS") == 0 || category == "Zs";
}

TEST(ShellQuoteUnicodeTest, EscapesEveryFormatCharacterAndShowsItsNeighbours) {
  for (const EscapedRun& run : kEscapedRuns) {
    for (char32_t code = run.first; code <= run.last; ++code) {
      const std::string bytes = Utf8(code);
      EXPECT_EQ(ShellQuote(bytes), Escaped(bytes))
          << std::hex << "U+" << static_cast<std::uint32_t>(code);
    }
    for (const auto& [code, category] :
         {std::pair{run.before, run.before_category}, std::pair{run.after, run.after_category}}) {
      if (!ShowsAsItself(category)) continue;
      const std::string bytes = Utf8(code);
      EXPECT_EQ(ShellQuote(bytes), bytes)
          << std::hex << "U+" << static_cast<std::uint32_t>(code) << " " << category;
    }
  }
}

TEST(ShellQuoteUnicodeTest, ShowsOrEscapesAtTheEdgesOfEachLength) {
  const struct {
    char32_t code;
    bool shown;
  } kCases[] = {
      {0x7F, false},     // DEL
      {0x80, false},     // the first C1 control, the first of two bytes
      {0x9F, false},     // the last C1 control
      {0xA0, true},      // NO-BREAK SPACE
      {0xA3, true},      // POUND SIGN
      {0x7FF, true},     // the last of two bytes
      {0x800, true},     // the first of three
      {0x915, true},     // DEVANAGARI LETTER KA
      {0xD7FF, true},    // just below the surrogates
      {0xE000, true},    // just above them
      {0xFFFD, true},    // REPLACEMENT CHARACTER, near the last of three
      {0x10000, true},   // the first of four
      {0x1F3B5, true},   // MUSICAL NOTE
      {0x10FFFD, true},  // the last character of all
  };
  for (const auto& c : kCases) {
    const std::string bytes = Utf8(c.code);
    EXPECT_EQ(ShellQuote(bytes), c.shown ? bytes : Escaped(bytes))
        << std::hex << "U+" << static_cast<std::uint32_t>(c.code);
  }
}

TEST(DecodeUtf8Test, DecodesEachLengthAndRefusesWhatIsNotUtf8) {
  using namespace std::string_view_literals;
  const struct {
    std::string_view bytes;
    char32_t code;
    std::size_t length;
  } kCases[] = {
      {""sv, 0, 0},
      {"\x00"sv, 0, 1},
      {"\x7f"sv, 0x7F, 1},
      {"\x80"sv, 0, 0},  // a lone continuation byte
      {"\xbf"sv, 0, 0},
      {"\xc0\x80"sv, 0, 0},  // overlong: lead bytes C0 and C1 never start a character
      {"\xc1\xbf"sv, 0, 0},
      {"\xc2\x80"sv, 0x80, 2},
      {"\xdf\xbf"sv, 0x7FF, 2},
      {"\xc3\xa9z"sv, 0xE9, 2},  // what follows is not part of it
      {"\xe0\x9f\xbf"sv, 0, 0},  // overlong U+07FF
      {"\xe0\xa0\x80"sv, 0x800, 3},
      {"\xed\x9f\xbf"sv, 0xD7FF, 3},
      {"\xed\xa0\x80"sv, 0, 0},  // the first surrogate
      {"\xed\xbf\xbf"sv, 0, 0},  // the last
      {"\xee\x80\x80"sv, 0xE000, 3},
      {"\xef\xbf\xbf"sv, 0xFFFF, 3},
      {"\xf0\x8f\xbf\xbf"sv, 0, 0},  // overlong U+FFFF
      {"\xf0\x90\x80\x80"sv, 0x10000, 4},
      {"\xf4\x8f\xbf\xbf"sv, 0x10FFFF, 4},
      {"\xf4\x90\x80\x80"sv, 0, 0},  // U+110000, beyond Unicode
      {"\xf5\x80\x80\x80"sv, 0, 0},  // lead bytes F5 to FF never start a character
      {"\xf7\xbf\xbf\xbf"sv, 0, 0},
      {"\xf8\x88\x80\x80\x80"sv, 0, 0},
      {"\xff"sv, 0, 0},
      // Cut short, also where the bytes beyond the end would complete it.
      {"\xc3"sv, 0, 0},
      {"\xe2\x82"sv, 0, 0},
      {"\xf0\x9f\x8e"sv, 0, 0},
      {"\xc3\xa9"sv.substr(0, 1), 0, 0},
      {"\xe2\x82\xac"sv.substr(0, 2), 0, 0},
      {"\xf0\x9f\x8e\xb5"sv.substr(0, 3), 0, 0},
      {"\xc3\x28"sv, 0, 0},  // a byte that does not continue it
      {"\xc3\xc3\xa9"sv, 0, 0},
      {"\xe2\x28\xa1"sv, 0, 0},
      {"\xe2\x82\x28"sv, 0, 0},
      {"\xf0\x9f\x8e\x28"sv, 0, 0},
  };
  for (const auto& c : kCases) {
    const Utf8Char got = DecodeUtf8(c.bytes);
    EXPECT_EQ(got.length, c.length) << testing::PrintToString(std::string(c.bytes));
    if (c.length != 0) {
      EXPECT_EQ(static_cast<std::uint32_t>(got.code), static_cast<std::uint32_t>(c.code));
    }
  }
  // What is not UTF-8 is escaped byte by byte.
  EXPECT_EQ(ShellQuote("\xf4\x90\x80\x80"), "$'\\364\\220\\200\\200'");
  EXPECT_EQ(ShellQuote("\xe0\x9f\xbf"), "$'\\340\\237\\277'");
}

TEST(ShellQuoteHighlightTest, HighlightsMarkedBytesInsideTheQuotes) {
  EXPECT_EQ(ShellQuote("x-ds.mp3", {false, true, true, true, false, false, false, false}),
            "x\x1b[1;31m-ds\x1b[0m.mp3");
  EXPECT_EQ(ShellQuote("a b", {false, false, true}), "'a \x1b[1;31mb\x1b[0m'");
}

#ifndef _WIN32
// What bash makes of `quoted` as one word: the bytes it hands to printf.
std::string ThroughShell(const std::string& quoted) {
  const std::string script = "printf %s " + quoted;
  int out[2];
  if (pipe(out) != 0) return "<no pipe>";
  const pid_t child = fork();
  if (child == 0) {
    dup2(out[1], STDOUT_FILENO);
    close(out[0]);
    close(out[1]);
    execlp("bash", "bash", "-c", script.c_str(), nullptr);
    _exit(127);
  }
  close(out[1]);
  std::string read_back;
  char buffer[256];
  for (ssize_t got; (got = read(out[0], buffer, sizeof buffer)) > 0;) read_back.append(buffer, got);
  close(out[0]);
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? read_back : "<bash failed>";
}

TEST(ShellQuoteHighlightTest, QuotesPlainAsciiAsAnEmptyHighlightDoes) {
  // Printable ASCII takes a quicker way than other names, or a highlight:
  // both must give the same bytes.
  std::uint32_t state = 12345;
  for (int n = 0; n < 20000; ++n) {
    std::string name;
    for (std::size_t length = n % 9; length > 0; --length) {
      state = state * 1103515245 + 12345;
      name += "a'_ -x$\\\"!~"[(state >> 16) % 11];
    }
    ASSERT_EQ(ShellQuote(name), ShellQuote(name, std::vector<bool>(name.size(), false))) << name;
  }
}

TEST(ShellQuotePasteTest, TheShellReadsBackEveryByte) {
  std::string every_byte;
  for (int byte = 1; byte < 256; ++byte) every_byte += static_cast<char>(byte);
  for (const std::string& name :
       std::vector<std::string>{"plain.mp3", "it's a 'test'", "a\nb\tc\\d$x`y`\"z\"", every_byte,
                                "dup\xe2\x80\x8b-dsp.mp3", "-n", "trail "}) {
    EXPECT_EQ(ThroughShell(ShellQuote(name)), name) << ShellQuote(name);
  }
}
#endif

}  // namespace
