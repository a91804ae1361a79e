// SPDX-License-Identifier: MIT
#include "enter_wait.h"

#include <cstdio>

#include "console.h"

void WaitForEnter() {
  WriteText(stdout, "\nPress Enter to close this window.");
  for (int c = std::getchar(); c != EOF && c != '\n';) c = std::getchar();
}
