// SPDX-License-Identifier: MIT
#include "console_text.h"

#include "utf8.h"

namespace {

// Whether `tail`, which does not decode, is the start of a character that
// the next write may complete: the bytes that would follow it lie between
// 0x80 and 0xBF, and one end of that range or the other fits any lead byte.
bool CutShort(std::string_view tail) {
  if (tail.size() >= 4) return false;
  for (const char fill : {'\x80', '\xbf'}) {
    const std::string completed = std::string(tail) + std::string(4 - tail.size(), fill);
    if (DecodeUtf8(completed).length > tail.size()) return true;
  }
  return false;
}

}  // namespace

std::u16string ConsoleText::Convert(std::string_view text) {
  std::string bytes = std::move(pending_);
  bytes.append(text);
  pending_.clear();
  std::u16string units;
  const std::string_view all = bytes;
  for (std::size_t at = 0; at < all.size();) {
    const Utf8Char c = DecodeUtf8(all.substr(at));
    if (c.length > 0) {
      AppendUtf16(units, c.code);
      at += c.length;
    } else if (CutShort(all.substr(at))) {
      pending_ = all.substr(at);
      break;
    } else {
      units += u'\uFFFD';
      ++at;
    }
  }
  return units;
}

std::u16string ConsoleText::Finish() {
  std::u16string units(pending_.size(), u'\uFFFD');
  pending_.clear();
  return units;
}
