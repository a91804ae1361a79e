// SPDX-License-Identifier: MIT
#include "listing.h"

#include <string>

#include "quoting.h"

namespace {

// Whether a rename gives a name that begins with a dot to an entry whose
// name did not, or renames an entry whose name already did. (The cleaning
// keeps a leading dot: a tag never begins with one.)
bool BecomesHidden(const PreviewLine& line) {
  return !line.old_name.starts_with('.') && line.new_name.starts_with('.');
}
bool RenamesHidden(const PreviewLine& line) { return line.old_name.starts_with('.'); }

void AppendField(std::string& out, std::string_view field) { out.append(field).push_back('\0'); }

bool Doubtful(const PreviewLine& line) { return !line.further.empty() || !line.doubt.empty(); }

// "x.mp3", or "a-bmi.MP3, then a.MP3,": the names further visits may give.
std::string Chain(const PreviewLine& line) {
  std::string out;
  for (std::size_t i = 0; i < line.further.size(); ++i)
    out += (i > 0 ? ", then " : "") + ShellQuote(line.further[i]);
  return line.further.size() > 1 ? out + "," : out;
}

// "y.mp3 is listed again first", or "that entry ..." where it is the holder.
std::string ListedAgainFirst(const PreviewLine& line) {
  const bool holder = line.doubt == line.holder_old_name || line.doubt == line.holder_name;
  return (holder ? std::string("that entry") : ShellQuote(line.doubt)) + " is listed again first";
}

}  // namespace

void CountLine(const PreviewLine& line, bool dot_hides, ListingCounts& counts) {
  switch (line.outcome) {
    case PreviewLine::Outcome::kClean: ++counts.clean; return;
    case PreviewLine::Outcome::kKept: ++counts.kept; break;
    case PreviewLine::Outcome::kRenamed: ++counts.renamed; break;
  }
  if (Doubtful(line)) ++counts.doubtful;
  if (line.outcome != PreviewLine::Outcome::kRenamed) return;
  if (dot_hides && BecomesHidden(line)) ++counts.become_hidden;
  if (dot_hides && RenamesHidden(line)) ++counts.hidden_renamed;
}

std::string FormatLine(const PreviewLine& line, const ListingStyle& style) {
  using Outcome = PreviewLine::Outcome;
  if (line.outcome == Outcome::kClean) return {};
  const bool renames = line.outcome == Outcome::kRenamed;
  std::string out;
  if (style.null) {
    AppendField(out, renames ? "rename" : "kept");
    AppendField(out, line.old_name);
    AppendField(out, line.new_name);
    std::string_view from = line.new_name;
    for (const std::string_view further : line.further) {
      AppendField(out, "again");
      AppendField(out, from);
      AppendField(out, further);
      from = further;
    }
    if (!line.doubt.empty()) {
      AppendField(out, "doubt");
      AppendField(out, line.old_name);
      AppendField(out, line.doubt);
    }
    return out;
  }
  if (!renames) {
    out = "kept: " + ShellQuote(line.own_name.empty() ? line.old_name : line.own_name) + " (" +
          KeptReason(line);
    if (!line.doubt.empty()) {
      out += "; renamed after all if " + ListedAgainFirst(line);
      if (!line.further.empty()) out += ", then " + Chain(line) + " if listed again";
    }
    return out + ")\n";
  }
  out = ShellQuote(line.old_name, style.colour ? ChangedBytes(line.old_name, line.new_name)
                                               : std::vector<bool>{}) +
        " -> " + ShellQuote(line.new_name);
  if (Doubtful(line)) {
    out += " (";
    if (!line.further.empty()) out += Chain(line) + " if listed again";
    if (!line.further.empty() && !line.doubt.empty()) out += "; ";
    if (!line.doubt.empty()) out += "kept instead if " + ListedAgainFirst(line);
    out += ")";
  }
  if (!line.renamed_by.empty()) out += " (by the visit of " + ShellQuote(line.renamed_by) + ")";
  if (style.dot_hides && BecomesHidden(line)) out += " (becomes hidden)";
  if (style.dot_hides && RenamesHidden(line)) out += " (hidden entry)";
  return out + "\n";
}

std::string FormatSummary(const ListingCounts& counts) {
  std::string out = std::to_string(counts.renamed) + " would be renamed, " +
                    std::to_string(counts.kept) + " kept, " + std::to_string(counts.clean) +
                    " already clean";
  if (counts.doubtful > 0)
    out += "; " + std::to_string(counts.doubtful) +
           " may turn out otherwise where the folder lists renamed entries again";
  if (counts.become_hidden + counts.hidden_renamed > 0) {
    out += "; ";
    if (counts.become_hidden > 0)
      out += std::to_string(counts.become_hidden) +
             (counts.become_hidden == 1 ? " becomes hidden" : " become hidden");
    if (counts.become_hidden > 0 && counts.hidden_renamed > 0) out += ", ";
    if (counts.hidden_renamed > 0)
      out += std::to_string(counts.hidden_renamed) +
             (counts.hidden_renamed == 1 ? " hidden entry renamed" : " hidden entries renamed");
  }
  return out + "\n";
}

void AddToTotals(const ListingCounts& counts, TreeTotals& totals) {
  ++totals.folders;
  if (counts.renamed + counts.kept > 0) ++totals.with_work;
  totals.renamed += counts.renamed;
  totals.kept += counts.kept;
  totals.warnings += counts.doubtful + counts.become_hidden + counts.hidden_renamed;
}

std::string FormatTreeTotals(const TreeTotals& totals) {
  const auto count = [](std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + (n == 1 ? one : many);
  };
  std::string out = "Tree: " + std::to_string(totals.with_work) + " of " +
                    count(totals.folders + totals.unread, " folder", " folders") +
                    " with work: " + std::to_string(totals.renamed) + " would be renamed, " +
                    std::to_string(totals.kept) + " kept";
  if (totals.warnings > 0) out += "; " + count(totals.warnings, " warning", " warnings");
  if (totals.unread > 0)
    out += "; " + count(totals.unread, " folder", " folders") + " could not be read";
  return out + "\n";
}

std::string FormatHeading(std::string_view dir, bool first, bool null) {
  if (null) {
    std::string out;
    AppendField(out, "dir");
    AppendField(out, dir);
    AppendField(out, "");
    return out;
  }
  std::string out = first ? "" : "\n";
  out += ShellQuote(dir);
  out += ":\n";
  return out;
}

std::vector<bool> ChangedBytes(std::string_view old_name, std::string_view new_name) {
  std::vector<bool> changed = RemovedBytes(old_name, new_name);
  for (std::size_t i = 0; i < old_name.size(); ++i)
    if (old_name[i] == '_') changed[i] = true;  // removed, or now a space
  return changed;
}

bool UseColour(ColourWhen when, bool colour_terminal, const char* term, const char* no_color,
               bool null) {
  if (null) return false;
  switch (when) {
    case ColourWhen::kAlways: return true;
    case ColourWhen::kNever: return false;
    case ColourWhen::kAuto: break;
  }
  return colour_terminal && !(term != nullptr && std::string_view(term) == "dumb") &&
         (no_color == nullptr || *no_color == '\0');
}
