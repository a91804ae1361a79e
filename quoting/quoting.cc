// SPDX-License-Identifier: MIT
#include "quoting.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "utf8.h"

namespace {

// A character that is invisible or changes how the text around it shows:
// the Unicode format characters (general category Cf), the line and
// paragraph separators, and the tag characters.
bool Deceptive(char32_t code) {
  struct Range {
    char32_t first, last;
  };
  static constexpr std::array kRanges = {
      Range{0x00AD, 0x00AD},   Range{0x0600, 0x0605},   Range{0x061C, 0x061C},
      Range{0x06DD, 0x06DD},   Range{0x070F, 0x070F},   Range{0x0890, 0x0891},
      Range{0x08E2, 0x08E2},   Range{0x180E, 0x180E},   Range{0x200B, 0x200F},
      Range{0x2028, 0x202E},   Range{0x2060, 0x2064},   Range{0x2066, 0x206F},
      Range{0xFEFF, 0xFEFF},   Range{0xFFF9, 0xFFFB},   Range{0x110BD, 0x110BD},
      Range{0x110CD, 0x110CD}, Range{0x13430, 0x1343F}, Range{0x1BCA0, 0x1BCA3},
      Range{0x1D173, 0x1D17A}, Range{0xE0000, 0xE007F},
  };
  return std::ranges::any_of(kRanges,
                             [code](Range r) { return code >= r.first && code <= r.last; });
}

// The length of the valid UTF-8 sequence beyond ASCII at the start of
// `bytes` that shows as itself, or 0.
std::size_t ShowableUtf8(std::string_view bytes) {
  const Utf8Char c = DecodeUtf8(bytes);
  const bool control = c.code <= 0x9F;  // C0 and C1 controls, and ASCII
  return c.length == 0 || control || Deceptive(c.code) ? 0 : c.length;
}

// For each byte: whether it may stand unquoted in a shell word (ASCII
// only), and whether it is printable ASCII, shown as it is within quotes.
constexpr std::array<std::uint8_t, 256> kByteClass = [] {
  std::array<std::uint8_t, 256> classes{};
  for (int c = 0x20; c < 0x7F; ++c) classes[static_cast<std::size_t>(c)] = 2;
  for (int c = 0; c < 256; ++c)
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
        std::string_view("%+,-./:=@^_").find(static_cast<char>(c)) != std::string_view::npos)
      classes[static_cast<std::size_t>(c)] |= 1;
  return classes;
}();
constexpr std::uint8_t kSafe = 1, kPrintable = 2;

bool SafeUnquoted(unsigned char c) { return (kByteClass[c] & kSafe) != 0; }

// `name`, printable ASCII only, quoted as ShellQuote quotes it, with no
// highlight: single quotes around each run of bytes but the quote, which
// stands outside them as \'.
std::string QuotePrintableAscii(std::string_view name, bool needs_quotes) {
  if (!needs_quotes) return std::string(name);
  std::string out;
  out.reserve(name.size() + 8);
  bool quoted = false;
  for (const char c : name) {
    if (c == '\'') {
      if (quoted) out += '\'';
      out += "\\'";
      quoted = false;
    } else {
      if (!quoted) out += '\'';
      out += c;
      quoted = true;
    }
  }
  if (quoted || name.empty()) out += name.empty() ? "''" : "'";
  return out;
}

// Appends `byte` as a $'...' escape: a C escape where there is one, else
// three octal digits.
void AppendEscaped(std::string& out, unsigned char byte) {
  switch (byte) {
    case '\a': out += "\\a"; return;
    case '\b': out += "\\b"; return;
    case '\t': out += "\\t"; return;
    case '\n': out += "\\n"; return;
    case '\v': out += "\\v"; return;
    case '\f': out += "\\f"; return;
    case '\r': out += "\\r"; return;
  }
  out += '\\';
  out += static_cast<char>('0' + (byte >> 6));
  out += static_cast<char>('0' + ((byte >> 3) & 7));
  out += static_cast<char>('0' + (byte & 7));
}

constexpr std::string_view kHighlightOn = "\x1b[1;31m";
constexpr std::string_view kHighlightOff = "\x1b[0m";

// One piece of a name: `length` bytes from `at`, shown as they are if
// `shown`, else escaped byte by byte.
struct Piece {
  std::size_t at, length;
  bool shown;
};

// The next piece of `name` from `at`.
Piece NextPiece(std::string_view name, std::size_t at) {
  const unsigned char byte = static_cast<unsigned char>(name[at]);
  if (byte >= 0x80) {
    const std::size_t length = ShowableUtf8(name.substr(at));
    return length > 0 ? Piece{at, length, true} : Piece{at, 1, false};
  }
  return {at, 1, byte >= 0x20 && byte < 0x7F};
}

}  // namespace

std::string ShellQuote(std::string_view name, const std::vector<bool>& highlight) {
  if (highlight.empty()) {
    // Most names are printable ASCII: those need no decoding.
    std::uint8_t all = kSafe | kPrintable;
    for (const char c : name) all &= kByteClass[static_cast<unsigned char>(c)];
    if (all & kPrintable) return QuotePrintableAscii(name, name.empty() || !(all & kSafe));
  }
  bool needs_quotes = name.empty();
  for (std::size_t at = 0; at < name.size() && !needs_quotes;) {
    const Piece piece = NextPiece(name, at);
    needs_quotes =
        !piece.shown || (piece.length == 1 && !SafeUnquoted(static_cast<unsigned char>(name[at])));
    at += piece.length;
  }

  // Where the output stands: outside quotes, in '...', or in $'...'.
  enum class In { kNothing, kQuotes, kDollarQuotes } in = In::kNothing;
  std::string out;
  bool lit = false;
  const auto enter = [&](In wanted) {
    if (in == wanted) return;
    if (in != In::kNothing) out += '\'';
    if (wanted == In::kQuotes) out += '\'';
    if (wanted == In::kDollarQuotes) out += "$'";
    in = wanted;
  };
  for (std::size_t at = 0; at < name.size();) {
    const Piece piece = NextPiece(name, at);
    const bool want_lit = !highlight.empty() && highlight[at];
    // The highlight covers the bytes alone, never the quotes around them:
    // it ends before a quote closes and begins after one opens.
    const In wanted = !needs_quotes      ? In::kNothing
                      : !piece.shown     ? In::kDollarQuotes
                      : name[at] == '\'' ? In::kNothing
                                         : In::kQuotes;
    if (lit && (!want_lit || wanted != in)) {
      out += kHighlightOff;
      lit = false;
    }
    enter(wanted);
    if (want_lit && !lit) {
      out += kHighlightOn;
      lit = true;
    }
    if (!piece.shown)
      AppendEscaped(out, static_cast<unsigned char>(name[at]));
    else if (name[at] == '\'')
      out += "\\'";
    else
      out.append(name.substr(at, piece.length));
    at += piece.length;
  }
  if (lit) out += kHighlightOff;
  if (name.empty()) enter(In::kQuotes);
  enter(In::kNothing);
  return out;
}
