// SPDX-License-Identifier: MIT
// A literal model of the cleaning, kept apart from the tool's own code and
// written the slow, obvious way: upper-case copies, a leftmost search from
// position 1, delete, insert, cut to 255 bytes, and again. The fuzzer and the
// differential test hold the tool's cleaning to it.
#pragma once

#include <string>

namespace reference {

// The model's StripTag, with the tool's refusal of an empty tag and of a
// replacement not shorter than the tag.
std::string StripTag(std::string name, const std::string& tag, const std::string& replacement);

// The model's CleanName, over its own copy of the table of steps.
std::string CleanName(std::string name);

}  // namespace reference
