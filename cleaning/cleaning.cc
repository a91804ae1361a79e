// SPDX-License-Identifier: MIT
#include "cleaning.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>
#include <span>

#include "ascii.h"

namespace {

// Whether `a` and `b` are equal once a to z are folded.
bool EqualFolded(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, {}, UpperAsciiChar<char>, UpperAsciiChar<char>);
}

// Writes `to` over every `from` in `bytes`; written as a select rather than
// a branch so that the compiler can do many bytes at a time.
void ReplaceBytes(std::span<char> bytes, char from, char to) {
  for (char& byte : bytes) byte = byte == from ? to : byte;
}

// Whether `run` ends with `tag`, a to z folded.
bool EndsWithFolded(std::string_view run, std::string_view tag) {
  return run.size() >= tag.size() && EqualFolded(run.substr(run.size() - tag.size()), tag);
}

// The position of the leftmost `tag` at or after `from` that a dot follows
// directly, or npos. Every match ends at a dot, so only dots are looked at.
std::size_t FindTagBeforeDot(std::string_view name, std::string_view tag, std::size_t from) {
  for (std::size_t dot = name.find('.', from + tag.size()); dot != std::string_view::npos;
       dot = name.find('.', dot + 1)) {
    const std::size_t at = dot - tag.size();
    if (EqualFolded(name.substr(at, tag.size()), tag)) return at;
  }
  return std::string_view::npos;
}

}  // namespace

NameString UpperAscii(NameString source) noexcept {
  std::ranges::transform(source.bytes, source.bytes.begin(), UpperAsciiChar<char>);
  return source;
}

void ReplaceChar(NameString& name, char from, char to) noexcept {
  ReplaceBytes({name.bytes.data(), name.length}, from, to);
}

void StripTag(NameString& name, std::string_view tag, std::string_view replacement) noexcept {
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

namespace {

// Whether every tag is free of dots and every replacement empty. Then a tag
// that stands before a dot lies wholly in the run of bytes between that dot
// and the one in front of it, and stripping it shortens only that run.
consteval bool TagsStayInTheirRun() {
  for (const CleaningStep& step : CleaningSteps)
    if (step.kind == CleaningStep::Kind::kStripTag &&
        (step.tag.empty() || step.tag.find('.') != std::string_view::npos ||
         !step.replacement.empty()))
      return false;
  return true;
}
static_assert(TagsStayInTheirRun());

// A set of steps of CleaningSteps: bit i stands for step i.
using StepSet = std::uint32_t;
static_assert(CleaningSteps.size() <= 32);

constexpr StepSet kEveryStep = (StepSet{1} << CleaningSteps.size()) - 1;

// The byte replacements: steps that can change any run.
constexpr StepSet kReplaceSteps = [] {
  StepSet steps = 0;
  for (std::size_t i = 0; i < CleaningSteps.size(); ++i)
    if (CleaningSteps[i].kind == CleaningStep::Kind::kReplaceChar) steps |= StepSet{1} << i;
  return steps;
}();

// For each byte, the steps that can change a run that ends with it: the
// byte replacements and the strips of the tags that end with it, folded.
constexpr auto kStepsForLastByte = [] {
  std::array<StepSet, 256> steps{};
  for (std::size_t byte = 0; byte < steps.size(); ++byte) {
    steps[byte] = kReplaceSteps;
    for (std::size_t i = 0; i < CleaningSteps.size(); ++i)
      if (CleaningSteps[i].kind == CleaningStep::Kind::kStripTag &&
          UpperAsciiChar(CleaningSteps[i].tag.back()) == UpperAsciiChar(static_cast<char>(byte)))
        steps[byte] |= StepSet{1} << i;
  }
  return steps;
}();

// Runs every step on `run`, the bytes between two dots (or in front of the
// first, or after the last), in place, and returns its new length. A tag is
// stripped only where a dot follows the run: stripping a tag before a dot
// there, again and again, is cutting it off the run's end. Steps run in
// table order, but only those that can change the run as it now stands
// (looked up by its last byte) are tried, so most runs take one or two.
std::size_t CleanRun(char* run, std::size_t length, bool dot_follows) {
  StepSet pending = kEveryStep;
  for (;;) {
    const StepSet can_change = dot_follows && length > 0
                                   ? kStepsForLastByte[static_cast<unsigned char>(run[length - 1])]
                                   : kReplaceSteps;
    const StepSet next_steps = pending & can_change;
    if (next_steps == 0) return length;
    const int i = std::countr_zero(next_steps);
    pending &= ~((StepSet{2} << i) - 1);  // step i and those before it are done
    const CleaningStep& step = CleaningSteps[static_cast<std::size_t>(i)];
    switch (step.kind) {
      case CleaningStep::Kind::kStripTag:
        if (EndsWithFolded({run, length}, step.tag)) {
          length -= step.tag.size();
          pending |= StepSet{1} << i;  // and again, until the tag is gone
        }
        break;
      case CleaningStep::Kind::kReplaceChar: ReplaceBytes({run, length}, step.from, step.to); break;
    }
  }
}

}  // namespace

void CleanName(NameString& name) noexcept {
  // What a step does in one run changes no other (see TagsStayInTheirRun),
  // so running all steps on each run in turn gives what running each step
  // on the whole name in turn gives, in one walk over the name.
  char* const bytes = name.bytes.data();
  std::size_t read = 0;
  std::size_t write = 0;
  for (;;) {
    const void* dot = std::memchr(bytes + read, '.', name.length - read);
    const std::size_t end = dot ? static_cast<const char*>(dot) - bytes : name.length;
    const std::size_t kept = CleanRun(bytes + read, end - read, dot != nullptr);
    if (write != read) std::memmove(bytes + write, bytes + read, kept);
    write += kept;
    if (!dot) break;
    bytes[write++] = '.';
    read = end + 1;
  }
  name.length = static_cast<std::uint8_t>(write);
}
