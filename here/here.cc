// SPDX-License-Identifier: MIT
#include "here.h"

#include "ascii.h"

std::u16string MendFolderArgument(std::u16string argument) {
  if (!argument.empty() && argument.back() == u'"') {
    argument.back() = u'\\';
  }
  return argument;
}

bool SaysYes(std::string_view answer) {
  while (!answer.empty() && (answer.back() == '\n' || answer.back() == '\r'))
    answer.remove_suffix(1);
  std::string upper(answer);
  for (char& c : upper) c = UpperAsciiChar(c);
  return upper == "Y" || upper == "YES";
}

std::vector<Promise> PromisedRenames(std::string_view records) {
  std::vector<std::string_view> fields;
  for (std::size_t at = 0; at < records.size();) {
    const std::size_t end = records.find('\0', at);
    if (end == std::string_view::npos) break;  // a field cut short: not a record
    fields.push_back(records.substr(at, end - at));
    at = end + 1;
  }
  std::vector<Promise> renames;
  for (std::size_t i = 0; i + 2 < fields.size(); i += 3)
    if (fields[i] == "rename")
      renames.push_back({std::string(fields[i + 1]), std::string(fields[i + 2])});
  return renames;
}

std::string Question(std::size_t count) {
  return "Rename " + std::to_string(count) + (count == 1 ? " entry" : " entries") + "? [y/N] ";
}

std::string LogLine(std::string_view time, std::string_view folder, std::string_view old_name,
                    std::string_view new_name) {
  std::string line;
  for (const std::string_view field : {time, folder, old_name}) line.append(field).push_back('\t');
  return line.append(new_name).append("\n");
}
