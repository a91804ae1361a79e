// SPDX-License-Identifier: MIT
#include "listing.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace std::string_literals;
using Outcome = PreviewLine::Outcome;
using Kept = PreviewLine::Kept;

// `further` is passed on as a span, which owns nothing: the names it points to must outlive the
// line, hence the arrays at namespace scope below.
PreviewLine Renamed(std::string_view old_name, std::string_view new_name,
                    std::span<const std::string_view> further = {}, std::string_view doubt = {}) {
  // The braces give the members not set here their empty defaults, which FormatLine takes as
  // having no note to add.
  PreviewLine line{};
  line.outcome = Outcome::kRenamed;
  line.old_name = old_name;
  line.new_name = new_name;
  line.further = further;
  line.doubt = doubt;
  return line;
}

// The wording turns on `holder_old`: left empty, the holder "exists" under that name already;
// given, as s-ego.mp3 for the holder s.mp3, that entry "takes s.mp3 first". `kept` stays at its
// default, unlike in Refused.
PreviewLine Taken(std::string_view old_name, std::string_view new_name, std::string_view holder,
                  std::string_view holder_old = {}) {
  PreviewLine line{};
  line.outcome = Outcome::kKept;
  line.old_name = old_name;
  line.new_name = new_name;
  line.holder_name = holder;
  line.holder_old_name = holder_old;
  return line;
}

// The fault supplies the reason in the brackets, so the holder's names stay empty here.
PreviewLine Refused(RenameFault fault, std::string_view old_name, std::string_view new_name) {
  PreviewLine line{};
  line.outcome = Outcome::kKept;
  line.kept = Kept::kRefused;
  line.refused = fault;
  line.old_name = old_name;
  line.new_name = new_name;
  return line;
}

// FormatLine returns on the outcome alone, before it looks at either name.
PreviewLine Clean(std::string_view name) {
  PreviewLine line{};
  line.outcome = Outcome::kClean;
  line.old_name = name;
  line.new_name = name;
  return line;
}

// A kept line whose holder may leave its name.
PreviewLine Unsure(PreviewLine line, std::string_view doubt,
                   std::span<const std::string_view> further = {}) {
  // The line came in by value, so this adds to a copy of what Taken built and can wrap that call
  // inside a table row.
  line.doubt = doubt;
  line.further = further;
  return line;
}

constexpr std::string_view kX[] = {"x.mp3"};
constexpr std::string_view kY[] = {"y"};
// Two names, so that the listing needs its ", then " and closing comma, and the records need a
// second "again" that starts from the first one's result.
constexpr std::string_view kChain[] = {"a-bmi.MP3", "a.MP3"};

TEST(ListingTest, FormatsEachLine) {
  // The two styles differ in `dot_hides` alone: "-dsp.mp3" to ".mp3" is listed under both, and the
  // note that it becomes hidden must show under `posix` only.
  const ListingStyle plain{}, posix{.dot_hides = true};
  const struct {
    PreviewLine line;
    ListingStyle style;
    // A std::string, since the expected records hold NULs: their literals carry the s suffix,
    // without which the text would end at the first NUL. The last \0 of each is written out
    // because the suffix does not count the literal's own terminator.
    std::string shown;
  } kCases[] = {
      {Renamed("a_b.mp3", "a b.mp3"), plain, "a_b.mp3 -> 'a b.mp3'\n"},
      {Renamed("x-dsp-ego.mp3", "x-dsp.mp3", kX), plain,
       "x-dsp-ego.mp3 -> x-dsp.mp3 (x.mp3 if listed again)\n"},
      {Renamed("a-bmi-cmg-bpm.MP3", "a-bmi-cmg.MP3", kChain), plain,
       "a-bmi-cmg-bpm.MP3 -> a-bmi-cmg.MP3 (a-bmi.MP3, then a.MP3, if listed again)\n"},
      {Renamed("0_t.MP3", "0 t.MP3", {}, "0_t-dsp-ego.MP3"), plain,
       "0_t.MP3 -> '0 t.MP3' (kept instead if 0_t-dsp-ego.MP3 is listed again first)\n"},
      {Renamed("x-dsp-ego.mp3", "x-dsp.mp3", kX, "y-ego.mp3"), plain,
       "x-dsp-ego.mp3 -> x-dsp.mp3 (x.mp3 if listed again; kept instead if y-ego.mp3 is listed "
       "again first)\n"},
      {Unsure(Taken("x-dsp-ego.mp3", "x-dsp.mp3", "x-dsp.mp3", "x-dsp-ego-ego.mp3"),
              "x-dsp-ego-ego.mp3"),
       plain,
       "kept: x-dsp-ego.mp3 (x-dsp-ego-ego.mp3 takes x-dsp.mp3 first; renamed after all if that "
       "entry is listed again first)\n"},
      {Unsure(Taken("x-dsp-ego.mp3", "x-dsp.mp3", "x-dsp.mp3"), "x-dsp-dsp-ego.mp3", kX), plain,
       "kept: x-dsp-ego.mp3 (x-dsp.mp3 exists; renamed after all if x-dsp-dsp-ego.mp3 is listed "
       "again first, then x.mp3 if listed again)\n"},
      {Renamed("-dsp.mp3", ".mp3"), posix, "-dsp.mp3 -> .mp3 (becomes hidden)\n"},
      {Renamed("-dsp.mp3", ".mp3"), plain, "-dsp.mp3 -> .mp3\n"},
      {Renamed(".a_b", ".a b"), posix, ".a_b -> '.a b' (hidden entry)\n"},
      {Taken("s-dsp.mp3", "s.mp3", "S.MP3"), plain, "kept: s-dsp.mp3 (S.MP3 exists)\n"},
      {Taken("s-dsp.mp3", "s.mp3", "s.mp3", "s-ego.mp3"), plain,
       "kept: s-dsp.mp3 (s-ego.mp3 takes s.mp3 first)\n"},
      {Refused({NameFault::kDeviceName, true}, "aux-dsp.txt", "aux.txt"), plain,
       "kept: aux-dsp.txt (aux.txt is a device name on Windows)\n"},
      {Refused({NameFault::kEndsInSpace, false}, "y-dsp.mp3 ", "y.mp3"), plain,
       "kept: 'y-dsp.mp3 ' (Windows cannot address a name that ends in a space)\n"},
      {Refused({NameFault::kReservedCharacter, false, u':'}, "a:b-dsp", "a:b"), plain,
       "kept: a:b-dsp (Windows cannot address a name that holds :)\n"},
      {Clean("clean.mp3"), plain, ""},
      // In colour the bytes that change are marked, a leading underscore too.
      {Renamed("_a_b-dsp.mp3", " a b.mp3"),
       {.colour = true},
       "\x1b[1;31m_\x1b[0ma\x1b[1;31m_\x1b[0mb\x1b[1;31m-dsp\x1b[0m.mp3 -> ' a b.mp3'\n"},
      {Renamed("x-dsp.mp3", "x.mp3", kY),
       {.null = true},
       "rename\0x-dsp.mp3\0x.mp3\0again\0x.mp3\0y\0"s},
      {Renamed("a-bmi-cmg-bpm.MP3", "a-bmi-cmg.MP3", kChain, "b"),
       {.null = true},
       "rename\0a-bmi-cmg-bpm.MP3\0a-bmi-cmg.MP3\0again\0a-bmi-cmg.MP3\0a-bmi.MP3\0"
       "again\0a-bmi.MP3\0a.MP3\0doubt\0a-bmi-cmg-bpm.MP3\0b\0"s},
      {Unsure(Taken("s-dsp", "s", "S"), "t"), {.null = true}, "kept\0s-dsp\0s\0doubt\0s-dsp\0t\0"s},
      {Taken("s-dsp", "s", "S"), {.null = true}, "kept\0s-dsp\0s\0"s},
  };
  // PrintToString writes NULs and escape bytes in readable form, so that a failure names its case
  // even for records and coloured lines.
  for (const auto& c : kCases)
    EXPECT_EQ(FormatLine(c.line, c.style), c.shown) << testing::PrintToString(c.shown);
}

TEST(ListingTest, SumsUp) {
  ListingCounts counts;
  // The mix reaches each count. The renames are a_b, -dsp.x, .a_b and .c_d; s-dsp and t-dsp are
  // kept; c is clean. a_b is doubtful for its chain and t-dsp for its doubt, which makes 2. -dsp.x
  // becomes hidden, and .a_b and .c_d were hidden before.
  for (const PreviewLine& line :
       {Renamed("a_b", "a b", kX), Renamed("-dsp.x", ".x"), Renamed(".a_b", ".a b"),
        Renamed(".c_d", ".c d"), Taken("s-dsp", "s", "s"), Unsure(Taken("t-dsp", "t", "t"), "u"),
        Clean("c")})
    CountLine(line, true, counts);
  EXPECT_EQ(FormatSummary(counts),
            "4 would be renamed, 2 kept, 1 already clean; 2 may turn out otherwise where the "
            "folder lists renamed entries again; 1 becomes hidden, 2 hidden entries renamed\n");
  // The same rename to ".x" counted with `dot_hides` false: it adds to `renamed` and to nothing
  // else, so the summary has no clause on hiding.
  ListingCounts windows;
  CountLine(Renamed("-dsp.x", ".x"), false, windows);
  EXPECT_EQ(FormatSummary(windows), "1 would be renamed, 0 kept, 0 already clean\n");
  // The first three counts are printed even at 0, while the later clauses disappear.
  EXPECT_EQ(FormatSummary({}), "0 would be renamed, 0 kept, 0 already clean\n");
}

TEST(ListingTest, SumsUpEachCountInWords) {
  // Every count at 0, 1 and 2, alone and together: the separators, and the
  // singular and plural of each phrase.
  const struct {
    // Set directly rather than through CountLine, so that a row can hold any combination. Fields
    // left out are 0, and those named must keep the order in which ListingCounts declares them, or
    // the row does not compile.
    ListingCounts counts;
    // Without the newline that ends each summary; the loop adds it.
    std::string shown;
  } kCases[] = {
      {{.renamed = 1, .kept = 2, .clean = 0}, "1 would be renamed, 2 kept, 0 already clean"},
      {{.renamed = 2, .kept = 0, .clean = 1}, "2 would be renamed, 0 kept, 1 already clean"},
      {{.renamed = 0, .kept = 1, .clean = 2}, "0 would be renamed, 1 kept, 2 already clean"},
      {{.renamed = 1, .doubtful = 1},
       "1 would be renamed, 0 kept, 0 already clean; 1 may turn out otherwise where the folder "
       "lists renamed entries again"},
      {{.renamed = 2, .doubtful = 2},
       "2 would be renamed, 0 kept, 0 already clean; 2 may turn out otherwise where the folder "
       "lists renamed entries again"},
      {{.renamed = 1, .become_hidden = 1},
       "1 would be renamed, 0 kept, 0 already clean; 1 becomes hidden"},
      {{.renamed = 2, .become_hidden = 2},
       "2 would be renamed, 0 kept, 0 already clean; 2 become hidden"},
      {{.renamed = 1, .hidden_renamed = 1},
       "1 would be renamed, 0 kept, 0 already clean; 1 hidden entry renamed"},
      {{.renamed = 2, .hidden_renamed = 2},
       "2 would be renamed, 0 kept, 0 already clean; 2 hidden entries renamed"},
      {{.renamed = 2, .become_hidden = 1, .hidden_renamed = 1},
       "2 would be renamed, 0 kept, 0 already clean; 1 becomes hidden, 1 hidden entry renamed"},
      {{.renamed = 4, .become_hidden = 2, .hidden_renamed = 2},
       "4 would be renamed, 0 kept, 0 already clean; 2 become hidden, 2 hidden entries renamed"},
      {{.renamed = 3, .become_hidden = 1, .hidden_renamed = 2},
       "3 would be renamed, 0 kept, 0 already clean; 1 becomes hidden, 2 hidden entries renamed"},
      {{.renamed = 3,
        .kept = 1,
        .clean = 1,
        .doubtful = 1,
        .become_hidden = 2,
        .hidden_renamed = 1},
       "3 would be renamed, 1 kept, 1 already clean; 1 may turn out otherwise where the folder "
       "lists renamed entries again; "
       "2 become hidden, 1 hidden entry renamed"},
      {{.renamed = 2, .doubtful = 2, .hidden_renamed = 1},
       "2 would be renamed, 0 kept, 0 already clean; 2 may turn out otherwise where the folder "
       "lists renamed entries again; "
       "1 hidden entry renamed"},
  };
  for (const auto& c : kCases) EXPECT_EQ(FormatSummary(c.counts), c.shown + "\n");
}

TEST(ListingTest, HeadsEachDirectory) {
  // The first heading has no empty line above it; the next one does, and its name is quoted for
  // the space.
  EXPECT_EQ(FormatHeading("music", true, false), "music:\n");
  EXPECT_EQ(FormatHeading("my music", false, false), "\n'my music':\n");
  // As a record the name goes unquoted and no empty line comes before it, although `first` is
  // false. Of the two NULs at the end, one closes the name and the other is the whole of the empty
  // third field.
  EXPECT_EQ(FormatHeading("my music", false, true), "dir\0my music\0\0"s);
}

TEST(ListingTest, MarksWhatTheCleaningChanges) {
  // Byte 1 is the underscore that becomes a space, bytes 3 to 6 are the removed "-dsp", and the
  // four of ".mp3" stay unmarked. The extra parentheses keep the macro from splitting the braced
  // list at its commas.
  EXPECT_EQ(
      ChangedBytes("a_b-dsp.mp3", "a b.mp3"),
      (std::vector<bool>{false, true, false, true, true, true, true, false, false, false, false}));
  // Here the underscore goes with the tag instead of becoming a space: bytes 1 to 4, "_bpm", form
  // one marked run.
  EXPECT_EQ(ChangedBytes("x_bpm.mp3", "x.mp3"),
            (std::vector<bool>{false, true, true, true, true, false, false, false, false}));
  EXPECT_EQ(ChangedBytes("clean", "clean"), std::vector<bool>(5, false));
  // An underscore at either end is marked too.
  EXPECT_EQ(ChangedBytes("_a_", " a "), (std::vector<bool>{true, false, true}));
  EXPECT_EQ(ChangedBytes("_", " "), std::vector<bool>{true});
}

TEST(ListingTest, ColoursOnlyWhereAskedOrOnAColourTerminal) {
  // The first five fields are the arguments of UseColour in their order, and the last is the
  // expected answer. The kAuto rows start from one that colours and then spoil one condition at a
  // time.
  const struct {
    ColourWhen when;
    bool terminal;
    // Null stands for a variable that is not set, which does not stop colour.
    const char* term;
    // An empty value counts like an unset one, as the second row shows; "1" turns colour off under
    // kAuto but not under kAlways.
    const char* no_color;
    bool null;
    bool colour;
  } kCases[] = {
      {ColourWhen::kAuto, true, "xterm", nullptr, false, true},
      {ColourWhen::kAuto, true, nullptr, "", false, true},
      {ColourWhen::kAuto, false, "xterm", nullptr, false, false},
      {ColourWhen::kAuto, true, "dumb", nullptr, false, false},
      {ColourWhen::kAuto, true, "xterm", "1", false, false},
      {ColourWhen::kAlways, false, "dumb", "1", false, true},
      {ColourWhen::kNever, true, "xterm", nullptr, false, false},
      {ColourWhen::kAlways, true, "xterm", nullptr, true, false},  // --null: never
  };
  // The message needs both conversions: a scoped enum has no stream output of its own, and a null
  // `term` must not be streamed as a string.
  for (const auto& c : kCases)
    EXPECT_EQ(UseColour(c.when, c.terminal, c.term, c.no_color, c.null), c.colour)
        << static_cast<int>(c.when) << " " << c.terminal << " " << (c.term ? c.term : "-");
}

TEST(ListingTest, WaitsForEnterOnlyInAConsoleOfItsOwn) {
  // The one combination that waits. Each line below changes a single argument of it, so a failure
  // points to the condition that was lost.
  EXPECT_TRUE(WaitsForEnter(true, true, false, false, false));    // a double-click
  EXPECT_FALSE(WaitsForEnter(false, true, false, false, false));  // started from a console
  EXPECT_FALSE(WaitsForEnter(true, false, false, false, false));  // output redirected
  EXPECT_FALSE(WaitsForEnter(true, true, true, false, false));    // --check
  EXPECT_FALSE(WaitsForEnter(true, true, false, true, false));    // --quiet
  EXPECT_FALSE(WaitsForEnter(true, true, false, false, true));    // --null
}

}  // namespace
