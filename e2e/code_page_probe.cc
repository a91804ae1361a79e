// SPDX-License-Identifier: MIT
// Prints the ANSI code page that a program built like nametidy gets: the
// end-to-end tests run it, and copies of it changed as they change the
// tools, to know which code page the tools ran in.
#include <windows.h>

#include <cstdio>

int main() { std::printf("%u\n", GetACP()); }
