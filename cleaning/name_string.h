// SPDX-License-Identifier: MIT
// An entry name as the tool holds it: a bounded byte string.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

// Most bytes a NameString holds; a longer name is cut to its first
// kNameCapacity bytes.
inline constexpr std::size_t kNameCapacity = 255;

// A length byte and up to 255 bytes of any value, with no terminator and no
// assumed encoding.
struct NameString {
  std::uint8_t length = 0;
  std::array<char, kNameCapacity> bytes{};
};

// Sets `name` to `bytes`, keeping only the first kNameCapacity of them.
inline void AssignName(NameString& name, std::string_view bytes) noexcept {
  const std::size_t kept = bytes.size() < kNameCapacity ? bytes.size() : kNameCapacity;
  bytes.copy(name.bytes.data(), kept);
  name.length = static_cast<std::uint8_t>(kept);
}

// The bytes of `name`, valid while `name` is unchanged.
inline std::string_view ViewName(const NameString& name) noexcept {
  return {name.bytes.data(), name.length};
}

// Builds a NameString from `bytes`, cut as AssignName cuts.
inline NameString MakeName(std::string_view bytes) noexcept {
  NameString name;
  AssignName(name, bytes);
  return name;
}
