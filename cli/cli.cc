// SPDX-License-Identifier: MIT
#include "cli.h"

#include <cstdio>

#include "console.h"
#include "enter_wait.h"

namespace {

bool said_all = true;
bool wait_at_exit = false;

}  // namespace

void Fail(const std::string& message) { throw Failure{message}; }

void Say(std::string_view text) { said_all = WriteText(stdout, text) && said_all; }

bool SaidAll() { return said_all; }

void WaitAtExit(bool wait) { wait_at_exit = wait; }

void WaitIfAsked() {
  if (wait_at_exit) WaitForEnter();
}
