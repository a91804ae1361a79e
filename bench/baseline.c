/* The floor for a pass: only the directory read and one
 * renameat2(RENAME_NOREPLACE) per entry, to new names worked out beforehand.
 * Run in the directory, with the file of "old\0new\0" pairs in the order the
 * directory lists its entries; prints the nanoseconds of the loop alone, so
 * loading the pairs is not counted against it. */
#define _GNU_SOURCE
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

static long long NowNs(void) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1000000000LL + now.tv_nsec;
}

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  FILE* file = fopen(argv[1], "rb");
  if (file == NULL) return 2;
  fseek(file, 0, SEEK_END);
  const long size = ftell(file);
  fseek(file, 0, SEEK_SET);
  char* pairs = malloc((size_t)size + 1);
  if (pairs == NULL || fread(pairs, 1, (size_t)size, file) != (size_t)size) return 2;
  fclose(file);
  const char* const end = pairs + size;

  const long long start = NowNs();
  DIR* dir = opendir(".");
  if (dir == NULL) return 2;
  const char* next = pairs;
  struct dirent* entry;
  while ((entry = readdir(dir)) != NULL) {
    if (next >= end) break;
    const char* old_name = next;
    const char* new_name = old_name + strlen(old_name) + 1;
    /* Another name is an entry listed again under the name it was given;
     * nametidy would clean it again, which changes nothing for these names.
     * pass_bench compares both directories afterwards. */
    if (strcmp(old_name, entry->d_name) != 0) continue;
    next = new_name + strlen(new_name) + 1;
    renameat2(AT_FDCWD, entry->d_name, AT_FDCWD, new_name, RENAME_NOREPLACE);
  }
  closedir(dir);
  printf("%lld\n", NowNs() - start);
  free(pairs);
  return 0;
}
