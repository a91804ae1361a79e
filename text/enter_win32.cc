// SPDX-License-Identifier: MIT
#include <cstdio>

#include "console_output.h"
#include "windows_text.h"

void WaitForEnterToClose() {
  WriteText(stdout, "\nPress Enter to close this window.");
  for (int c = std::getchar(); c != EOF && c != '\n';) c = std::getchar();
}
