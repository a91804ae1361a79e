// SPDX-License-Identifier: MIT
// What --version prints, for both programs, as GNU tools print it.
#pragma once

#include <string>
#include <string_view>

// `program`'s name and version, then the copyright and the licence.
inline std::string VersionText(std::string_view program, std::string_view version) {
  return std::string(program) + " " + std::string(version) +
         "\n"
         "Copyright (C) 2026 The nametidy authors\n"
         "License MIT <https://spdx.org/licenses/MIT.html>.\n"
         "This is free software: you are free to change and redistribute it.\n"
         "There is NO WARRANTY, to the extent permitted by law.\n";
}
