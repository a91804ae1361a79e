/* SPDX-License-Identifier: MIT */
/* Runs a program in a directory and prints, after whatever the program
 * printed, one line: its wall time in seconds (fork to exit) and its peak
 * resident set in KiB. This launcher is small, so the peak that wait4 reports
 * for the child is the program's own and not that of a larger parent it was
 * forked from.
 *
 *   measure DIR PROGRAM [ARGUMENT...] */
#include <stdio.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  struct timespec start, end;
  clock_gettime(CLOCK_MONOTONIC, &start);
  const pid_t child = fork();
  if (child == 0) {
    if (chdir(argv[1]) != 0) _exit(126);
    execv(argv[2], argv + 2);
    _exit(127);
  }
  int status = 0;
  struct rusage usage;
  if (child < 0 || wait4(child, &status, 0, &usage) != child) return 2;
  clock_gettime(CLOCK_MONOTONIC, &end);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return 1;
  printf("%.9f %ld\n", (double)(end.tv_sec - start.tv_sec) + (end.tv_nsec - start.tv_nsec) / 1e9,
         usage.ru_maxrss);
  return 0;
}
