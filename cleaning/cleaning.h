// SPDX-License-Identifier: MIT
// The cleaning rules: the fixed, ordered steps that turn an entry's name into
// its cleaned name.
#pragma once

#include <array>
#include <string_view>

#include "name_string.h"

// A copy of `source` in which the bytes a to z are raised to A to Z; every
// other byte, those above 0x7F too, is kept.
NameString UpperAscii(NameString source) noexcept;

// Writes `to` over every byte of `name` that equals `from` (exactly, no case
// folding). The length never changes.
void ReplaceChar(NameString& name, char from, char to) noexcept;

// Replaces the leftmost `tag` that stands directly before a dot (matched with
// a to z folded to A to Z, every other byte exactly) by `replacement`, and
// repeats until no such tag is left; the dot itself stays. Does nothing if
// `tag` is empty or `replacement` is not shorter than `tag`, since either
// could keep the repetition going for ever. `tag` and `replacement` must not
// view into `name`.
void StripTag(NameString& name, std::string_view tag, std::string_view replacement) noexcept;

// One step of the cleaning: a tag strip or a byte replacement.
struct CleaningStep {
  enum class Kind { kStripTag, kReplaceChar };
  Kind kind;
  std::string_view tag;          // kStripTag: stored in lower case
  std::string_view replacement;  // kStripTag
  char from;                     // kReplaceChar
  char to;                       // kReplaceChar
};

// Shorthands that keep the table below readable.
constexpr CleaningStep StripStep(std::string_view tag) {
  return {CleaningStep::Kind::kStripTag, tag, "", '\0', '\0'};
}
constexpr CleaningStep ReplaceStep(char from, char to) {
  return {CleaningStep::Kind::kReplaceChar, "", "", from, to};
}

// The cleaning, step by step, in the order that decides the result: "_bpm"
// goes before underscores become spaces, then the other tags one by one.
// Three steps a row, in columns.
// clang-format off
inline constexpr std::array<CleaningStep, 18> CleaningSteps = {
    StripStep("_bpm"),     ReplaceStep('_', ' '), StripStep("-dsp"),
    StripStep("-ego"),     StripStep("-cms"),     StripStep("-dtv"),
    StripStep("-gns"),     StripStep("-bmi"),     StripStep("-emi"),
    StripStep("-cmg"),     StripStep("-apc"),     StripStep("-nbd"),
    StripStep("-rns"),     StripStep("-nme"),     StripStep("-ms"),
    StripStep("-bpm"),     StripStep("-qdp"),     StripStep("-1999-sour"),
};
// clang-format on

// Runs every step of CleaningSteps once, in table order, on `name` in place:
// the result is that of StripTag and ReplaceChar applied step by step.
void CleanName(NameString& name) noexcept;
