// SPDX-License-Identifier: MIT
// nametidy: tidies the names of the entries in the working directory.
// Started without arguments it makes the pass, which reads nothing else,
// prints nothing and ends with status 0. Arguments are answered instead
// (see arguments.h), and then nothing is renamed.
#include <span>

#include "arguments.h"
#include "rename_pass.h"

int main(int argc, char** argv) {
  if (argc <= 1) RenamePass();
  return AnswerArguments(
      std::span<const char* const>(argv + 1, static_cast<std::size_t>(argc - 1)));
}
