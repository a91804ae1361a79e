// SPDX-License-Identifier: MIT
// ASCII case: what every case-insensitive comparison of the tool means by
// it. Only a to z change; every other unit, beyond ASCII too, is kept.
#pragma once

// `unit` (a byte, a UTF-16 unit or a code point) with a to z raised to A to
// Z.
template <typename Char>
constexpr Char UpperAsciiChar(Char unit) noexcept {
  return unit >= Char('a') && unit <= Char('z') ? static_cast<Char>(unit - 0x20) : unit;
}
