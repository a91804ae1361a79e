// SPDX-License-Identifier: MIT
#include "name_table.h"

#include <algorithm>

#include "name_string.h"

void NameTable::Add(std::string_view name) {
  if (name.size() > kNameCapacity) {
    long_names_.emplace_back(static_cast<std::uint32_t>(size()), name);
    name = name.substr(0, kNameCapacity);
  }
  if (used_ + name.size() > kBlockSize) {
    blocks_.push_back(std::make_unique_for_overwrite<char[]>(kBlockSize));
    used_ = 0;
  }
  name.copy(&blocks_.back()[used_], name.size());
  positions_.push_back(static_cast<std::uint32_t>(((blocks_.size() - 1) << kBlockBits) | used_));
  lengths_.push_back(static_cast<std::uint8_t>(name.size()));
  used_ += name.size();
}

void NameTable::AddWithoutExactForm(std::string_view listed, std::string_view shown) {
  inexact_.emplace_back(static_cast<std::uint32_t>(size()), shown);
  Add(listed);
}

namespace {

// The name kept aside for entry `i` in `aside`, by index, or empty.
std::string_view Aside(const std::vector<std::pair<std::uint32_t, std::string>>& aside,
                       std::size_t i) {
  const auto found = std::ranges::lower_bound(
      aside, i, {}, [](const auto& name) { return std::size_t{name.first}; });
  return found != aside.end() && found->first == i ? std::string_view(found->second)
                                                   : std::string_view();
}

}  // namespace

std::string_view NameTable::LongName(std::size_t i) const { return Aside(long_names_, i); }
std::string_view NameTable::WithoutExactForm(std::size_t i) const { return Aside(inexact_, i); }
