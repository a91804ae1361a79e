// SPDX-License-Identifier: MIT
#include "windows_names.h"

#include <algorithm>
#include <array>

#include "ascii.h"

namespace {

constexpr std::u16string_view kReserved = u"\\/:*?\"<>|";

bool EqualFolded(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (UpperAsciiChar(a[i]) != UpperAsciiChar(b[i])) return false;
  return true;
}

// Whether `stem`, the part of a name before its first dot with its
// trailing spaces dropped, names a device.
bool IsDeviceStem(std::u16string_view stem) {
  for (const std::u16string_view device : {u"CON", u"PRN", u"AUX", u"NUL", u"CONIN$", u"CONOUT$"})
    if (EqualFolded(stem, device)) return true;
  if (stem.size() != 4 ||
      !(EqualFolded(stem.substr(0, 3), u"COM") || EqualFolded(stem.substr(0, 3), u"LPT")))
    return false;
  const char16_t number = stem[3];
  return (number >= u'0' && number <= u'9') || number == u'\u00B9' || number == u'\u00B2' ||
         number == u'\u00B3';
}

}  // namespace

char16_t FirstForbiddenCharacter(std::u16string_view name) noexcept {
  for (const char16_t unit : name)
    if (unit < 0x20 || kReserved.find(unit) != std::u16string_view::npos) return unit;
  return 0;
}

NameFault FindNameFault(std::u16string_view name) noexcept {
  if (name.empty()) return NameFault::kEmpty;
  if (name == u"." || name == u"..") return NameFault::kDotName;
  if (const char16_t unit = FirstForbiddenCharacter(name))
    return unit < 0x20 ? NameFault::kControlCharacter : NameFault::kReservedCharacter;
  if (name.back() == u' ') return NameFault::kEndsInSpace;
  if (name.back() == u'.') return NameFault::kEndsInDot;
  std::u16string_view stem = name.substr(0, name.find(u'.'));
  while (!stem.empty() && stem.back() == u' ') stem.remove_suffix(1);
  if (IsDeviceStem(stem)) return NameFault::kDeviceName;
  return NameFault::kNone;
}

RenameFault FindRenameFault(std::u16string_view old_name, std::u16string_view new_name) noexcept {
  if (const NameFault fault = FindNameFault(old_name); fault != NameFault::kNone)
    return {fault, false, FirstForbiddenCharacter(old_name)};
  if (const NameFault fault = FindNameFault(new_name); fault != NameFault::kNone)
    return {fault, true, FirstForbiddenCharacter(new_name)};
  return {};
}

RenameFault FindRenameFault(std::string_view old_name, std::string_view new_name,
                            AnsiDecoder decode) noexcept {
  std::array<char16_t, 255> old_wide, new_wide;
  const auto decoded = [decode](std::string_view bytes, std::span<char16_t> wide) {
    const int units = bytes.size() <= wide.size() ? decode(bytes, wide) : -1;
    return units < 0 ? std::u16string_view() : std::u16string_view(wide.data(), units);
  };
  const std::u16string_view old_decoded = decoded(old_name, old_wide);
  if (old_decoded.empty() && !old_name.empty()) return {NameFault::kUndecodable, false};
  const std::u16string_view new_decoded = decoded(new_name, new_wide);
  const RenameFault fault = FindRenameFault(old_decoded, new_decoded);
  if (fault && !fault.in_new_name) return fault;
  if (std::ranges::count(old_name, '_') != std::ranges::count(old_decoded, u'_'))
    return {NameFault::kUnderscoreInCharacter, false};
  if (new_decoded.empty() && !new_name.empty()) return {NameFault::kUndecodable, true};
  return fault;
}
