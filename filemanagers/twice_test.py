# SPDX-License-Identifier: MIT
"""Why folder-action may take the path of Nemo's background action: every
name of up to five characters drawn from those that GLib's splitting
treats apart, put into `--twice "%P" '%P'` as Nemo puts it and split as
Nemo splits it, comes out as the same path twice holding no quote or
backslash only where that is the path itself.
    python3 twice_test.py
"""
import itertools
import sys

import gshell

CHARACTERS = "a'\"\\ $`#\n"


def main():
    taken = wrong = 0
    for length in range(1, 6):
        for name in itertools.product(CHARACTERS, repeat=length):
            path = "/m/" + "".join(name)
            try:
                words = gshell.parse("folder-action tidy --twice \"%s\" '%s'" % (path, path))
            except ValueError:
                continue  # Nemo starts nothing
            if len(words) == 5 and words[3] == words[4] and not set("'\"\\") & set(words[3]):
                taken += 1
                if words[3] != path:
                    wrong += 1
                    print("taken as %r: %r" % (words[3], path))
    print("%d paths taken, %d of them wrong" % (taken, wrong))
    return 1 if wrong or not taken else 0


if __name__ == "__main__":
    sys.exit(main())
