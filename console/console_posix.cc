// SPDX-License-Identifier: MIT
#include "console_output.h"

bool WriteText(std::FILE* stream, std::string_view text) {
  return std::fwrite(text.data(), 1, text.size(), stream) == text.size();
}
