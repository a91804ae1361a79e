// SPDX-License-Identifier: MIT
#include "ask.h"

#include <cstdio>

#include "cli.h"
#include "console.h"
#include "here.h"
#include "here_names.h"

std::string ReadAnswer() {
  std::string line;
  for (int c = std::getchar(); c != EOF; c = std::getchar()) {
    line.push_back(static_cast<char>(c));
    if (c == '\n') break;
  }
  return line;
}

bool Ask(const std::string& question) {
  Say(question);
  std::fflush(stdout);
  const std::string answer = ReadAnswer();
  // The answer as a terminal would have echoed it, when it came from
  // elsewhere; the end of input, as a line of its own.
  if (!InputIsTerminal())
    Say(answer.empty() || answer.back() != '\n' ? answer + "\n" : answer);
  else if (answer.empty() || answer.back() != '\n')
    Say("\n");
  return SaysYes(answer);
}
