// SPDX-License-Identifier: MIT
// The tag table stands, written out, in the documents, the fuzzer's
// dictionary and the benchmarks. Each copy is held to CleaningSteps here,
// in order, and a copy that drifts fails with the line to fix. (The literal
// model in fuzz/ is not a copy: the differential test holds it to the
// table by what it does.)
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "cleaning.h"

namespace {

// Which of the table's tags a copy lists.
enum class Tags {
  kAll,               // every tag strip, "_bpm" first
  kFirst,             // the strip before underscores become spaces
  kAfterUnderscores,  // the strips after it
};

// How a copy writes its tags: each between `open` and `close` on a line
// ("`-dsp`"), or as the words of a list ("qw(-dsp -ego"), or as the first
// word of a roff line that sets it in bold (".BR \-dsp ,"). Only what
// begins with '-' or '_' (roff: "\-" or "_") is read as a tag.
struct Token {
  enum class Kind { kQuoted, kWord, kRoffBold };
  Kind kind;
  std::string_view open = "", close = "";
};
constexpr Token Quoted(std::string_view open, std::string_view close) {
  return {Token::Kind::kQuoted, open, close};
}
constexpr Token kWord{Token::Kind::kWord};
constexpr Token kRoffBold{Token::Kind::kRoffBold};

// The tags that `token` finds on `line`, as written.
std::vector<std::string> TokensOf(std::string_view line, const Token& token) {
  std::vector<std::string> found;
  const auto keep = [&found](std::string_view word) {
    if (word.size() > 1 && (word[0] == '-' || word[0] == '_' || word.starts_with("\\-")))
      found.emplace_back(word);
  };
  switch (token.kind) {
    case Token::Kind::kQuoted:
      for (std::size_t at = line.find(token.open); at != std::string_view::npos;) {
        const std::size_t begin = at + token.open.size();
        const std::size_t end = line.find(token.close, begin);
        if (end == std::string_view::npos) break;
        keep(line.substr(begin, end - begin));
        at = line.find(token.open, end + token.close.size());
      }
      break;
    case Token::Kind::kWord:
      for (std::size_t at = 0; at < line.size();) {
        const std::size_t begin = line.find_first_not_of(" \t();", at);
        if (begin == std::string_view::npos) break;
        const std::size_t end = std::min(line.find_first_of(" \t();", begin), line.size());
        keep(line.substr(begin, end - begin));
        at = end;
      }
      break;
    case Token::Kind::kRoffBold:
      for (const std::string_view macro : {".B ", ".BR "})
        if (line.starts_with(macro)) {
          const std::string_view rest = line.substr(macro.size());
          keep(rest.substr(0, rest.find(' ')));
        }
      break;
  }
  return found;
}

// One copy of the tags: the lines of `file` from the first that holds
// `from` to the next that holds `to`, and the tags in it.
struct TagCopy {
  const char* file;
  const char* from;  // null: from the first line
  const char* to;    // null: to the last line
  Token token;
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
  std::vector<Found> found;
  int number = 0, first_line = 0;
  bool inside = copy.from == nullptr;
  for (std::string line; std::getline(in, line);) {
    ++number;
    if (!inside && line.find(copy.from) == std::string::npos) continue;
    if (!inside) first_line = number;
    inside = true;
    for (const std::string& written : TokensOf(line, copy.token)) {
      std::string tag = Unescaped(written);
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
        TagCopy{"README.md", "| 1 | strip", "| 3–18 |", Quoted("`", "`")},
        TagCopy{"doc/nametidy.1.in", "The steps run once each", "before a dot.", kRoffBold},
        TagCopy{"fuzz/tags.dict", nullptr, nullptr, Quoted("\"", "\""), Tags::kAll, false, true},
        TagCopy{"bench/tidy.py", "def clean", "return name", Quoted("b\"", "\""), Tags::kFirst},
        TagCopy{"bench/tidy.py", "TAGS = [", "]", Quoted("b\"", "\""), Tags::kAfterUnderscores},
        TagCopy{"bench/tidy.pl", "my $new = strip(", "$new =~ tr/_/ /", Quoted("'", "'"),
                Tags::kFirst},
        TagCopy{"bench/tidy.pl", "my @tags = qw(", ");", kWord, Tags::kAfterUnderscores},
        TagCopy{"bench/clean_name_bench.cc", "std::string stacked", "stacked += \".mp3\"",
                Quoted("\"", "\""), Tags::kAfterUnderscores, true}));

}  // namespace
