// SPDX-License-Identifier: MIT
// Differential fuzzer: the tool's cleaning against the literal model, on
// arbitrary byte strings. The first byte picks what is fuzzed:
//   even: CleanName on the rest of the input;
//   odd:  StripTag with a tag and a replacement taken from the input: the
//         next byte gives their lengths, then come the tag, the replacement
//         and the name.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "cleaning.h"
#include "reference_cleaning.h"

namespace {

void Fail(std::string_view what, std::string_view input, std::string_view got,
          std::string_view want) {
  auto hex = [](std::string_view s) {
    std::string out;
    char buffer[4];
    for (unsigned char c : s) {
      std::snprintf(buffer, sizeof buffer, "%02x", c);
      out += buffer;
    }
    return out;
  };
  std::fprintf(stderr, "%.*s differs\n input %s\n got   %s\n want  %s\n",
               static_cast<int>(what.size()), what.data(), hex(input).c_str(), hex(got).c_str(),
               hex(want).c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0 || size > 301) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  if ((data[0] & 1) == 0) {
    const std::string_view name_bytes = input.substr(1);
    NameString name = MakeName(name_bytes);
    CleanName(name);
    const std::string want = reference::CleanName(std::string(name_bytes));
    if (ViewName(name) != want) Fail("CleanName", name_bytes, ViewName(name), want);
    return 0;
  }
  if (size < 2) return 0;
  const std::size_t tag_size = (data[1] & 0x0F) % 12;  // 0 to 11, empty included
  const std::size_t replacement_size = (data[1] >> 4) % 12;
  const std::string_view rest = input.substr(2);
  if (rest.size() < tag_size + replacement_size) return 0;
  const std::string tag(rest.substr(0, tag_size));
  const std::string replacement(rest.substr(tag_size, replacement_size));
  const std::string_view name_bytes = rest.substr(tag_size + replacement_size);
  NameString name = MakeName(name_bytes);
  StripTag(name, tag, replacement);
  const std::string want = reference::StripTag(std::string(name_bytes), tag, replacement);
  if (ViewName(name) != want) Fail("StripTag", input, ViewName(name), want);
  return 0;
}
