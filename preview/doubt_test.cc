// SPDX-License-Identifier: MIT
// The preview's doubt against the pass itself, run over model folders that
// list renamed entries again at random points, and on small hand-made
// listings.
#include "doubt.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cleaning.h"
#include "preview.h"
#include "preview_lines.h"

namespace {

using Outcome = PreviewLine::Outcome;

std::string Clean(const std::string& name) {
  NameString working = MakeName(name);
  CleanName(working);
  return std::string(ViewName(working));
}

// The pass over a model folder whose search yields each entry once in
// `listed` order and, at random points after its rename, an entry renamed
// before under the name it bears then, any number of times. Returns each
// entry's final name.
std::vector<std::string> Pass(const std::vector<std::string>& listed, NameFold fold,
                              std::mt19937& random, double again) {
  const auto key = [fold](const std::string& name) { return fold ? fold(name) : name; };
  std::vector<std::string> current = listed;
  std::map<std::string, std::size_t> present;  // by key
  for (std::size_t i = 0; i < listed.size(); ++i) present[key(listed[i])] = i;
  std::vector<std::size_t> renamed;
  const auto visit = [&](std::size_t i) {
    const std::string cleaned = Clean(current[i]);
    if (cleaned == current[i] || present.contains(key(cleaned))) return;
    present.erase(key(current[i]));
    present[key(cleaned)] = i;
    current[i] = cleaned;
    if (std::ranges::find(renamed, i) == renamed.end()) renamed.push_back(i);
  };
  std::uniform_real_distribution<double> chance(0, 1);
  for (std::size_t i = 0; i <= listed.size(); ++i) {
    if (i < listed.size()) visit(i);
    while (!renamed.empty() && chance(random) < again)
      visit(renamed[std::uniform_int_distribution<std::size_t>(0, renamed.size() - 1)(random)]);
  }
  return current;
}

// A folder of `count` names from few stems and tags, so that names collide
// and stacks come in and out of table order.
std::vector<std::string> Folder(std::mt19937& random, std::size_t count) {
  static const char* const kStems[] = {"a", "b", "a_b", "a b", "A", "c_d"};
  static const char* const kTags[] = {"-dsp", "-ego", "-cms", "_bpm", "-ms", "-bpm"};
  static const char* const kEnds[] = {".mp3", ".MP3"};
  std::set<std::string> names;
  while (names.size() < count) {
    std::string name = kStems[random() % std::size(kStems)];
    for (unsigned tags = random() % 4; tags > 0; --tags) name += kTags[random() % std::size(kTags)];
    names.insert(name + kEnds[random() % std::size(kEnds)]);
  }
  std::vector<std::string> listed(names.begin(), names.end());
  std::ranges::shuffle(listed, random);
  return listed;
}

// Over many folders and many schedules each: every outcome that differs
// from its line's promise is warned on that line (a rename warned only by
// its chain ends on a name of it), and few warned lines are ones that no
// schedule changed.
void ExpectEveryChangeWarned(NameFold fold) {
  std::size_t warned = 0, changeable = 0, changed = 0;
  for (unsigned seed = 0; seed < 300; ++seed) {
    std::mt19937 random(seed);
    const std::vector<std::string> listed = Folder(random, 8 + seed % 40);
    const std::vector<Line> lines = Preview(listed, fold);
    ASSERT_EQ(lines.size(), listed.size());
    std::vector<bool> ever_changed(lines.size());
    for (unsigned schedule = 0; schedule < 150; ++schedule) {
      const std::vector<std::string> final_names =
          Pass(listed, fold, random, (schedule % 6) * 0.15);
      for (std::size_t i = 0; i < lines.size(); ++i) {
        const Line& line = lines[i];
        const std::string& promised =
            line.outcome == Outcome::kRenamed ? line.new_name : line.old_name;
        if (final_names[i] == promised) continue;
        ++changed;
        ever_changed[i] = true;
        SCOPED_TRACE("seed " + std::to_string(seed) + ", " + line.old_name + " became " +
                     final_names[i]);
        ASSERT_TRUE(line.warned());
        if (line.doubt.empty()) {
          ASSERT_NE(std::ranges::find(line.further, final_names[i]), line.further.end());
        }
      }
    }
    for (std::size_t i = 0; i < lines.size(); ++i) {
      warned += lines[i].warned();
      changeable += ever_changed[i];
    }
  }
  EXPECT_GT(changed, 1000u);  // the schedules do list entries again
  // The closure follows names, not every order: some warned lines no
  // schedule changes, but at most as many again; warning every line fails.
  EXPECT_LE(warned, changeable * 2) << warned << " warned, " << changeable << " changed";
}

TEST(DoubtTest, WarnsEveryLineThatAScheduleChanges) { ExpectEveryChangeWarned(nullptr); }
TEST(DoubtTest, WarnsEveryLineThatAScheduleChangesWhereCaseIsIgnored) {
  ExpectEveryChangeWarned(AsciiUpper);
}

// What the preview says of each line of a small listing: its chain, and the
// entry whose further visit may change its outcome.
struct Said {
  std::vector<std::string> further;
  std::string doubt;
  bool operator==(const Said&) const = default;
};

void PrintTo(const Said& said, std::ostream* out) {
  *out << "{";
  for (const std::string& name : said.further) *out << name << ", ";
  *out << "doubt " << said.doubt << "}";
}

std::vector<Said> SaidOf(const std::vector<std::string>& listed, NameFold fold = nullptr) {
  std::vector<Said> said;
  for (const Line& line : Preview(listed, fold)) said.push_back({line.further, line.doubt});
  return said;
}

TEST(DoubtTest, FollowsWhatFurtherVisitsTakeAndLeave) {
  const std::vector<std::string> kX = {"a.mp3"};
  const struct {
    const char* what;
    std::vector<std::string> listed;
    NameFold fold;
    std::vector<Said> said;
  } kCases[] = {
      {"listed again, a-dsp-ego.mp3 may take a.mp3 before a-ego.mp3 does",
       {"a-dsp-ego.mp3", "a-ego.mp3"},
       nullptr,
       {{kX, ""}, {{}, "a-dsp-ego.mp3"}}},
      {"a-ego.mp3 takes a.mp3 first, whatever the order: no line can change",
       {"a-ego.mp3", "a-dsp-ego.mp3", "b-dsp.mp3"},
       nullptr,
       {{}, {}, {}}},
      {"listed again, a-dsp-ego.mp3 may leave a-dsp.mp3 to the line it kept",
       {"a-dsp-ego.mp3", "a-dsp-cms.mp3"},
       nullptr,
       {{kX, ""}, {kX, "a-dsp-ego.mp3"}}},
      {"and a-ego.mp3, kept instead, may keep a-ego-bpm.mp3 from its name",
       {"a-dsp-ego.mp3", "a-ego.mp3", "a-ego-bpm.mp3"},
       nullptr,
       {{kX, ""}, {{}, "a-dsp-ego.mp3"}, {kX, "a-dsp-ego.mp3"}}},
      {"a chain of three steps",
       {"a-bmi-cmg-nbd-bpm.MP3"},
       nullptr,
       {{{"a-bmi-cmg.MP3", "a-bmi.MP3", "a.MP3"}, ""}}},
      {"whose middle name an entry bears for sure",
       {"a-bmi-cmg-nbd-bpm.MP3", "a-bmi.MP3", "a.MP3"},
       nullptr,
       {{{"a-bmi-cmg.MP3"}, ""}, {}, {}}},
      {"or bears until its own further visit",
       {"a-bmi-ms.MP3", "a-bmi-cmg-nbd-bpm.MP3"},
       nullptr,
       {{{"a.MP3"}, ""}, {{"a-bmi-cmg.MP3", "a-bmi.MP3", "a.MP3"}, ""}}},
      {"where case counts, X.mp3 and x.MP3 are two names",
       {"X-dsp-ego.mp3", "x_bpm.MP3"},
       nullptr,
       {{{"X.mp3"}, ""}, {}}},
      {"where it is ignored, one",
       {"X-dsp-ego.mp3", "x_bpm.MP3"},
       AsciiUpper,
       {{{"X.mp3"}, ""}, {{}, "X-dsp-ego.mp3"}}},
  };
  for (const auto& c : kCases) EXPECT_EQ(SaidOf(c.listed, c.fold), c.said) << c.what;
}

// The closure over a simulation written out by hand: each entry's kind, its
// name before the pass, the name its first visit asks for (its old name
// cleaned, where none is given) and when that visit comes (its own place,
// where none is given). Further visits clean as the pass does; at the end
// each entry bears its target if its first visit renamed it, else its old
// name. Every index the closure asks about is checked.
struct HandMadeEntry {
  FirstVisits::Kind kind;
  std::string old_name, target = "";
  std::uint32_t when = kNoEntry;
};

class HandMadeVisits final : public FirstVisits {
 public:
  explicit HandMadeVisits(std::vector<HandMadeEntry> entries) : entries_(std::move(entries)) {
    for (std::uint32_t i = 0; i < size(); ++i) {
      if (entries_[i].target.empty()) entries_[i].target = Clean(entries_[i].old_name);
      if (entries_[i].when == kNoEntry) entries_[i].when = i;
    }
  }
  std::uint32_t size() const override { return static_cast<std::uint32_t>(entries_.size()); }
  Kind KindOf(std::uint32_t i) const override { return At(i).kind; }
  std::string_view OldName(std::uint32_t i) const override { return At(i).old_name; }
  std::string_view Target(std::uint32_t i, NameString& buffer) const override {
    AssignName(buffer, At(i).target);
    return ViewName(buffer);
  }
  std::string_view Next(std::string_view name, NameString& buffer) const override {
    const std::string cleaned = Clean(std::string(name));
    if (cleaned == name) return name;
    AssignName(buffer, cleaned);
    return ViewName(buffer);
  }
  std::uint32_t HolderAtEnd(std::string_view name) const override {
    for (std::uint32_t i = 0; i < size(); ++i)
      if (Final(entries_[i]) == name) return i;
    return kNoEntry;
  }
  std::uint64_t Key(std::string_view name) const override {
    return std::hash<std::string_view>{}(name);
  }
  std::uint32_t When(std::uint32_t i) const override { return At(i).when; }

  // The renamed entries whose targets clean further: the chains to follow.
  std::vector<std::uint32_t> Chains() const {
    std::vector<std::uint32_t> chains;
    for (std::uint32_t i = 0; i < size(); ++i)
      if (entries_[i].kind == Kind::kRenamed && Clean(entries_[i].target) != entries_[i].target)
        chains.push_back(i);
    return chains;
  }

 private:
  static const std::string& Final(const HandMadeEntry& entry) {
    return entry.kind == Kind::kRenamed ? entry.target : entry.old_name;
  }
  const HandMadeEntry& At(std::uint32_t i) const {
    EXPECT_LT(i, size()) << "asked about an entry past the listing";
    return entries_[std::min<std::size_t>(i, entries_.size() - 1)];
  }
  std::vector<HandMadeEntry> entries_;
};

TEST(DoubtTest, FollowsAHandMadeSimulation) {
  using Kind = FirstVisits::Kind;
  constexpr std::uint32_t kSure = kNoEntry;
  const struct {
    const char* what;
    std::vector<HandMadeEntry> entries;
    std::vector<std::uint8_t> chain;
    std::vector<std::uint32_t> cause;
  } kCases[] = {
      {"an entry renamed later, by a look-alike's visit, is decided after the chain's first "
       "step, even listed first",
       {{Kind::kRenamed, "a-ego.mp3", "a.mp3", 2},
        {Kind::kRenamed, "a-dsp-ego.mp3"},
        {Kind::kFixed, "c.mp3"}},
       {0, 1, 0},
       {1, kSure, kSure}},
      {"decided before the chain's first step, it is sure",
       {{Kind::kRenamed, "a-dsp-ego.mp3", "", 1},
        {Kind::kRenamed, "a-ego.mp3", "a.mp3", 0},
        {Kind::kFixed, "c.mp3"}},
       {0, 0, 0},
       {kSure, kSure, kSure}},
      {"decided at the very visit of the chain's first step, it is not taken for sure: the "
       "chain goes on",
       {{Kind::kRenamed, "a-dsp-ego.mp3", "", 1},
        {Kind::kRenamed, "a-ego.mp3", "a.mp3", 1},
        {Kind::kFixed, "c.mp3"}},
       {1, 0, 0},
       {kSure, kSure, kSure}},
      {"a line that asks for a name a chain neither takes nor leaves, though it shares the "
       "chain's bytes, is sure",
       {{Kind::kRenamed, "a-bmi-cmg-nbd-bpm.MP3"},
        {Kind::kTaken, "b.MP3", "a-bmi.MP3.MP3"},
        {Kind::kTaken, "c.MP3", "a.MP3.MP3"}},
       {3, 0, 0},
       {kSure, kSure, kSure}},
  };
  for (const auto& c : kCases) {
    const HandMadeVisits visits(c.entries);
    const Doubt doubt = FindDoubt(visits, visits.Chains());
    std::vector<std::uint8_t> chain;
    std::vector<std::uint32_t> cause;
    for (std::uint32_t i = 0; i < visits.size(); ++i) {
      chain.push_back(doubt.Chain(i));
      cause.push_back(doubt.Cause(i));
    }
    EXPECT_EQ(chain, c.chain) << c.what;
    EXPECT_EQ(cause, c.cause) << c.what;
  }
}

}  // namespace
