// SPDX-License-Identifier: MIT
#include "quoting.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <string>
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
                                         QuoteCase{"-n", "-n"}, QuoteCase{"~x", "'~x'"}));

INSTANTIATE_TEST_SUITE_P(
    Unshowable, ShellQuoteTest,
    testing::Values(QuoteCase{"a\nb", "'a'$'\\n''b'"}, QuoteCase{"\t", "$'\\t'"},
                    QuoteCase{"\x1b]0;owned\x07", "$'\\033'']0;owned'$'\\a'"},  // a terminal escape
                    QuoteCase{"\x7f\x01", "$'\\177\\001'"},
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
                    QuoteCase{"\xf3\xa0\x80\x81", "$'\\363\\240\\200\\201'"},    // U+E0001
                    QuoteCase{"\xf3\xa0\x81\xbf", "$'\\363\\240\\201\\277'"}));  // U+E007F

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
