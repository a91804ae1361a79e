// SPDX-License-Identifier: MIT
#include "preview.h"

#include <unordered_set>

#include "cleaning.h"

std::vector<PreviewLine> PreviewPass(const std::vector<std::string>& names) {
  std::unordered_set<std::string> present(names.begin(), names.end());
  present.insert(".");  // the pass sees them, so names cleaned to them are taken
  present.insert("..");
  std::vector<PreviewLine> lines;
  lines.reserve(names.size());
  for (const std::string& old_name : names) {
    NameString name = MakeName(old_name);
    CleanName(name);
    PreviewLine line{PreviewLine::Outcome::kClean, old_name, std::string(ViewName(name))};
    if (line.new_name != line.old_name) {
      if (present.contains(line.new_name)) {
        line.outcome = PreviewLine::Outcome::kKept;
      } else {
        line.outcome = PreviewLine::Outcome::kRenamed;
        present.erase(old_name);
        present.insert(line.new_name);
      }
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

std::vector<bool> RemovedBytes(std::string_view old_name, std::string_view new_name) {
  // The cleaned name is the old one with some bytes removed and underscores
  // turned into spaces; the removed bytes always end just before a dot and
  // hold none. So matching each byte of the new name with the first
  // matching byte of the old one that is left finds exactly the bytes kept.
  std::vector<bool> removed(old_name.size(), true);
  std::size_t next = 0;
  for (const char kept : new_name) {
    while (next < old_name.size() && (old_name[next] == '_' ? ' ' : old_name[next]) != kept) ++next;
    if (next == old_name.size()) break;
    removed[next++] = false;
  }
  return removed;
}

namespace {

// The length of the valid, printable UTF-8 sequence at the start of `bytes`
// (at least two bytes long), or 0.
std::size_t PrintableUtf8(std::string_view bytes) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  const unsigned char lead = byte(0);
  std::size_t length;
  char32_t code;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code = lead & 0x07;
  } else {
    return 0;
  }
  if (bytes.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
    code = (code << 6) | (byte(i) & 0x3F);
  }
  const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
  const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
  const bool control = code <= 0x9F;  // C1 controls
  const bool reorders = (code >= 0x200E && code <= 0x200F) || (code >= 0x202A && code <= 0x202E) ||
                        (code >= 0x2066 && code <= 0x2069);
  if (overlong || surrogate || control || reorders || code > 0x10FFFF) return 0;
  return length;
}

// Appends `byte` escaped: a C escape where there is one, else three octal
// digits.
void AppendEscaped(std::string& out, unsigned char byte) {
  switch (byte) {
    case '\\': out += "\\\\"; return;
    case '\a': out += "\\a"; return;
    case '\b': out += "\\b"; return;
    case '\f': out += "\\f"; return;
    case '\n': out += "\\n"; return;
    case '\r': out += "\\r"; return;
    case '\t': out += "\\t"; return;
    case '\v': out += "\\v"; return;
  }
  out += '\\';
  out += static_cast<char>('0' + (byte >> 6));
  out += static_cast<char>('0' + ((byte >> 3) & 7));
  out += static_cast<char>('0' + (byte & 7));
}

constexpr std::string_view kHighlightOn = "\x1b[1;31m";
constexpr std::string_view kHighlightOff = "\x1b[0m";

}  // namespace

std::string ShowName(std::string_view name, const std::vector<bool>& highlight) {
  std::string out;
  bool lit = false;
  for (std::size_t i = 0; i < name.size();) {
    const unsigned char byte = static_cast<unsigned char>(name[i]);
    std::size_t length = 1;
    if (byte >= 0x80) length = PrintableUtf8(name.substr(i));
    const bool printable =
        length > 0 && (byte >= 0x80 || (byte >= 0x20 && byte < 0x7F && byte != '\\'));
    if (!printable) length = 1;
    const bool want_lit = !highlight.empty() && highlight[i];
    if (want_lit != lit) {
      out += want_lit ? kHighlightOn : kHighlightOff;
      lit = want_lit;
    }
    if (printable) {
      out.append(name.substr(i, length));
    } else {
      AppendEscaped(out, byte);
    }
    i += length;
  }
  if (lit) out += kHighlightOff;
  return out;
}
