// SPDX-License-Identifier: MIT
// Names shown to people: quoted so that a line reads unambiguously and each
// name can be pasted into a POSIX shell.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "utf8.h"  // DecodeUtf8, which decides what shows as itself

// `name` quoted the way `ls --quoting-style=shell-escape` quotes it:
// - as it is when every byte is safe in a shell word: ASCII letters, digits
//   and % + , - . / : = @ ^ _, and valid UTF-8 beyond ASCII that shows as
//   itself;
// - else in single quotes ('it'\''s' for a quote), with what a terminal
//   cannot show as itself in $'...' forms: C escapes (\n, \t), \ooo for
//   other control bytes and invalid UTF-8, and the bytes of every character
//   that is invisible or deceptive in octal too (format characters such as
//   U+200B and U+FEFF, the bidirectional controls, U+2028, U+2029, the tag
//   characters U+E0000 to U+E007F);
// - '' for the empty name.
// Bytes marked in `highlight` (if not empty, one flag a byte) are wrapped in
// the terminal's colour for removed text, inside the quotes.
std::string ShellQuote(std::string_view name, const std::vector<bool>& highlight = {});
