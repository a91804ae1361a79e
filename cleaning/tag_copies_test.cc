// SPDX-License-Identifier: MIT
// The tag table stands, written out, in the documents, the fuzzer's
// dictionary and the benchmarks. Each copy is held to CleaningSteps here,
// in order, and a copy that drifts fails with the line to fix. (The literal
// model in fuzz/ is not a copy: the differential test holds it to the
// table by what it does.)
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "cleaning.h"

namespace {

// Which of the table's tags a copy lists.
enum class Tags {
  kAll,               // every tag strip, "_bpm" first
  kFirst,             // the strip before underscores become spaces
  kAfterUnderscores,  // the strips after it
};

// One copy of the tags: the lines of `file` from the first that holds
// `from` to the next that holds `to`, and the tags in it, as the first
// group of `token` finds them in each line.
struct TagCopy {
  const char* file;
  const char* from;  // null: from the first line
  const char* to;    // null: to the last line
  const char* token;
  Tags tags = Tags::kAll;
  bool reversed = false;       // the worst case for a benchmark: last step first
  bool case_variants = false;  // a tag in another case counts as the tag,
                               // once; one-byte entries are not tags
};

void PrintTo(const TagCopy& copy, std::ostream* out) { *out << copy.file; }

// The tags of the table that `copy` lists, in its order.
std::vector<std::string> ExpectedTags(const TagCopy& copy) {
  std::vector<std::string> tags;
  bool after_underscores = false;
  for (const CleaningStep& step : CleaningSteps) {
    if (step.kind == CleaningStep::Kind::kReplaceChar) {
      after_underscores = true;
      continue;
    }
    if (copy.tags == Tags::kAll || (copy.tags == Tags::kAfterUnderscores) == after_underscores)
      tags.emplace_back(step.tag);
  }
  if (copy.reversed) std::reverse(tags.begin(), tags.end());
  return tags;
}

// `text` with the escapes of roff (\-) and of the dictionary (\xNN) read.
std::string Unescaped(const std::string& text) {
  std::string bytes;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text.compare(i, 2, "\\-") == 0) {
      bytes += '-';
      ++i;
    } else if (text.compare(i, 2, "\\x") == 0 && i + 3 < text.size()) {
      bytes += static_cast<char>(std::stoi(text.substr(i + 2, 2), nullptr, 16));
      i += 3;
    } else {
      bytes += text[i];
    }
  }
  return bytes;
}

std::string Lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 0x20);
  return text;
}

// A tag found in a copy, and the line it stands on.
struct Found {
  std::string tag;
  int line;
};

class TagCopyTest : public testing::TestWithParam<TagCopy> {};

TEST_P(TagCopyTest, ListsTheTableInOrder) {
  const TagCopy& copy = GetParam();
  std::ifstream in(std::string(NAMETIDY_SOURCE_DIR "/") + copy.file);
  ASSERT_TRUE(in) << copy.file << ": cannot read it";
  const std::regex token(copy.token);
  std::vector<Found> found;
  int number = 0, first_line = 0;
  bool inside = copy.from == nullptr;
  for (std::string line; std::getline(in, line);) {
    ++number;
    if (!inside && line.find(copy.from) == std::string::npos) continue;
    if (!inside) first_line = number;
    inside = true;
    for (auto match = std::sregex_iterator(line.begin(), line.end(), token);
         match != std::sregex_iterator(); ++match) {
      std::string tag = Unescaped((*match)[1].str());
      if (copy.case_variants) {
        tag = Lower(tag);
        if (tag.size() == 1) continue;
        bool seen = false;
        for (const Found& earlier : found) seen = seen || earlier.tag == tag;
        if (seen) continue;
      }
      found.push_back({tag, number});
    }
    if (copy.to != nullptr && line.find(copy.to) != std::string::npos) break;
  }
  ASSERT_TRUE(inside) << copy.file << ": no line holds " << testing::PrintToString(copy.from);

  const std::vector<std::string> expected = ExpectedTags(copy);
  std::string wanted;
  for (const std::string& tag : expected) wanted += " " + tag;
  for (std::size_t i = 0; i < expected.size() || i < found.size(); ++i) {
    if (i < expected.size() && i < found.size() && found[i].tag == expected[i]) continue;
    const int line = i < found.size() ? found[i].line
                     : found.empty()  ? first_line
                                      : found.back().line;
    FAIL() << copy.file << ":" << line << ": "
           << (i < expected.size() ? "expected " + expected[i]
                                   : std::string("expected no more tags"))
           << (i < found.size() ? ", found " + found[i].tag : std::string(", found none"))
           << "; the tags here, in order, are:" << wanted;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Copies, TagCopyTest,
    testing::Values(
        // The step table: `_bpm`, then `_` (one byte, no tag), then the rest.
        TagCopy{"README.md", "| 1 | strip", "| 3–18 |", "`([-_][^`]+)`"},
        TagCopy{"doc/nametidy.1.in", "The steps run once each", "before a dot.",
                R"x(^\.BR? ((?:\\-|_)\S+))x"},
        TagCopy{"fuzz/tags.dict", nullptr, nullptr, R"x(^"(.*)"$)x", Tags::kAll, false, true},
        TagCopy{"bench/tidy.py", "def clean", "return name", R"x(b"([-_][^"]+)")x", Tags::kFirst},
        TagCopy{"bench/tidy.py", "TAGS = [", "]", R"x(b"([^"]+)")x", Tags::kAfterUnderscores},
        TagCopy{"bench/tidy.pl", "my $new = strip(", "$new =~ tr/_/ /", R"x('([-_][^']+)')x",
                Tags::kFirst},
        TagCopy{"bench/tidy.pl", "my @tags = qw(", ");", R"x(([-_][0-9A-Za-z-]+))x",
                Tags::kAfterUnderscores},
        TagCopy{"bench/clean_name_bench.cc", "std::string stacked", "stacked += \".mp3\"",
                R"x("([-_][^"]+)")x", Tags::kAfterUnderscores, true}));

}  // namespace
