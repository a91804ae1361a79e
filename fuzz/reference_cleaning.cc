// SPDX-License-Identifier: MIT
#include "reference_cleaning.h"

#include <cstdint>

namespace reference {
namespace {

constexpr std::size_t kCapacity = 255;

std::string Cut(std::string s) {
  if (s.size() > kCapacity) s.resize(kCapacity);
  return s;
}

// Its own fold, not text/ascii.h: the model shares no code with what it checks.
std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// The 1-based position of the first occurrence of `pattern` in `s`, or 0.
std::int16_t Pos(const std::string& pattern, const std::string& s) {
  if (pattern.size() > s.size()) return 0;
  // The bound keeps the whole pattern inside `s`: with 4 bytes sought in 8, the last start tried
  // is 5.
  for (std::size_t p = 1; p + pattern.size() - 1 <= s.size(); ++p) {
    bool same = true;
    for (std::size_t i = 0; i < pattern.size(); ++i)
      if (s[p - 1 + i] != pattern[i]) same = false;
    if (same) return static_cast<std::int16_t>(p);
  }
  return 0;
}

}  // namespace

std::string StripTag(std::string name, const std::string& tag, const std::string& replacement) {
  name = Cut(name);
  // With a shorter replacement each round shrinks the name by at least one byte, which is what
  // guarantees that the loop ends.
  if (tag.empty() || replacement.size() >= tag.size()) return name;
  std::int16_t p;
  do {
    // The dot is part of the match but is not erased, so it can complete another match:
    // "x-ms-ms.mp3" becomes "x-ms.mp3", then "x.mp3". Folding keeps the length, so a position in
    // `upper` also holds in `name`.
    const std::string pattern = Upper(tag) + ".";
    const std::string upper = Upper(name);
    p = Pos(pattern, upper);
    if (p > 0) {
      name.erase(static_cast<std::size_t>(p - 1), tag.size());
      name.insert(static_cast<std::size_t>(p - 1), replacement);
      name = Cut(name);
    }
  } while (p != 0);
  return name;
}

std::string CleanName(std::string name) {
  name = Cut(name);
  // Has to come before underscores turn into spaces, after which "_bpm" could no longer match.
  name = StripTag(name, "_bpm", "");
  for (char& c : name)
    if (c == '_') c = ' ';
  // Each tag gets one turn, so order matters: "a-ego-dsp.mp3" ends as "a.mp3", but "a-dsp-ego.mp3"
  // keeps "-dsp", whose turn passed before "-ego" was gone.
  for (const char* tag : {"-dsp", "-ego", "-cms", "-dtv", "-gns", "-bmi", "-emi", "-cmg", "-apc",
                          "-nbd", "-rns", "-nme", "-ms", "-bpm", "-qdp", "-1999-sour"})
    name = StripTag(name, tag, "");
  return name;
}

}  // namespace reference
