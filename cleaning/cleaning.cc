#include "cleaning.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace {

// The byte with a to z raised to A to Z.
constexpr char UpperByte(char byte) {
  return byte >= 'a' && byte <= 'z' ? static_cast<char>(byte - 0x20) : byte;
}

// Whether `a` and `b` are equal once a to z are folded.
bool EqualFolded(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, {}, UpperByte, UpperByte);
}

// The position of the leftmost `tag` at or after `from` that a dot follows
// directly, or npos. Every match ends at a dot, so only dots are looked at.
std::size_t FindTagBeforeDot(std::string_view name, std::string_view tag,
                             std::size_t from) {
  for (std::size_t dot = name.find('.', from + tag.size());
       dot != std::string_view::npos; dot = name.find('.', dot + 1)) {
    const std::size_t at = dot - tag.size();
    if (EqualFolded(name.substr(at, tag.size()), tag)) return at;
  }
  return std::string_view::npos;
}

}  // namespace

NameString UpperAscii(NameString source) noexcept {
  std::ranges::transform(source.bytes, source.bytes.begin(), UpperByte);
  return source;
}

void ReplaceChar(NameString& name, char from, char to) noexcept {
  std::replace(name.bytes.begin(), name.bytes.begin() + name.length, from, to);
}

void StripTag(NameString& name, std::string_view tag,
              std::string_view replacement) noexcept {
  if (tag.empty() || replacement.size() >= tag.size()) return;
  // Each replacement shortens the name, so the loop ends. A new match can
  // only reach back into the unchanged bytes in front of the replaced tag by
  // less than a tag's length (a match lying wholly in front would have been
  // the leftmost before), so the search goes on from there rather than from
  // the start: the result is the same as searching the whole name again.
  std::size_t from = 0;
  for (;;) {
    const std::size_t at = FindTagBeforeDot(ViewName(name), tag, from);
    if (at == std::string_view::npos) return;
    char* const bytes = name.bytes.data();
    const std::size_t tail = name.length - at - tag.size();
    std::memmove(bytes + at + replacement.size(), bytes + at + tag.size(), tail);
    replacement.copy(bytes + at, replacement.size());
    name.length = static_cast<std::uint8_t>(name.length - tag.size() + replacement.size());
    from = at > tag.size() ? at - tag.size() : 0;
  }
}

void CleanName(NameString& name) noexcept {
  for (const CleaningStep& step : CleaningSteps) {
    switch (step.kind) {
      case CleaningStep::Kind::kStripTag:
        StripTag(name, step.tag, step.replacement);
        break;
      case CleaningStep::Kind::kReplaceChar:
        ReplaceChar(name, step.from, step.to);
        break;
    }
  }
}
