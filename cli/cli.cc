// SPDX-License-Identifier: MIT
#include "cli.h"

#include <cstdio>

#include "console.h"
#include "enter_wait.h"

namespace {

bool said_all = true;
bool wait_at_exit = false;
void (*before_say)() noexcept = nullptr;

}  // namespace

void Fail(const std::string& message) { throw Failure{message}; }

void Say(std::string_view text) {
  if (before_say) before_say();
  said_all = WriteText(stdout, text) && said_all;
}

void SetBeforeSay(void (*hook)() noexcept) { before_say = hook; }

bool SaidAll() { return said_all; }

void WaitAtExit(bool wait) { wait_at_exit = wait; }

void WaitIfAsked() {
  if (wait_at_exit) WaitForEnter();
}
