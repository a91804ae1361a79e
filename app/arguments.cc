// SPDX-License-Identifier: MIT
#include "arguments.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "quoting.h"
#include "version_text.h"

namespace {

constexpr const char* kUsage =
    "Usage: nametidy\n"
    "       nametidy --help | --version\n"
    "\n"
    "Renames every entry of the working directory to its cleaned name: short\n"
    "tags such as -dsp, -ego or _bpm are stripped where they stand directly\n"
    "before a dot, and every underscore becomes a space. An existing entry is\n"
    "never replaced. It acts only on the working directory, takes no other\n"
    "argument, prints nothing and exits 0.\n"
    "\n"
    "A pass cannot be undone: run nametidy-preview first to see what it would\n"
    "do. The tags and the order they go in are in nametidy(1).\n";

// Writes `text` to `stream`; 0 if it all went out, else 2.
int Print(std::FILE* stream, std::string_view text) {
  const bool written = std::fwrite(text.data(), 1, text.size(), stream) == text.size();
  return std::fflush(stream) == 0 && written ? 0 : 2;
}

// Writes the answer to --help or --version; where it cannot go out, says
// so on standard error (which may fail too: the status tells) and gives 2.
int Answer(std::string_view text) {
  errno = 0;
  if (Print(stdout, text) == 0) return 0;
  const int error = errno != 0 ? errno : EIO;
  Print(stderr, std::string("nametidy: write error: ") + std::strerror(error) + "\n");
  return 2;
}

}  // namespace

int AnswerArguments(std::span<const char* const> arguments) noexcept {
  const std::string_view first = arguments[0];
  try {
    if (arguments.size() == 1 && first == "--help") return Answer(kUsage);
    if (arguments.size() == 1 && first == "--version")
      return Answer(VersionText("nametidy", NAMETIDY_VERSION));
  } catch (...) {
    return 2;  // out of memory for the text
  }
  // The argument named is the first that is not an option understood alone,
  // or the second where the first is one.
  const bool known = first == "--help" || first == "--version";
  const char* const wrong = known ? arguments[1] : arguments[0];
  try {
    Print(stderr, "nametidy: unexpected argument " + ShellQuote(wrong) +
                      "; nametidy takes none and renames the entries of the working directory; "
                      "to see what it would do there, run nametidy-preview\n");
  } catch (...) {
    // Out of memory for the message: the refusal stands without it.
  }
  return 2;
}
