#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs README.txt's tidy-tree.cmd, as the built README.txt writes it, under
# Wine's cmd with the built programs on PATH: first "tidy-tree preview",
# which must rename nothing, then "tidy-tree", on a tree of three levels
# whose folder names hold what cmd would read as its own syntax.
#   cmd_recipe_test.sh BUILD_DIR
set -u
build=$(realpath "$1")
export WINEPREFIX=$build/wineprefix WINEDEBUG=-all
wine=/usr/lib/wine/wine64
failures=0
fail() {
  echo "cmd recipe: $*" >&2
  failures=$((failures + 1))
}

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# The script: the indented lines from "@echo off" to the next unindented
# line, with README.txt's CRLF ends as a user's copy would have them.
mkdir "$scratch/bin"
sed -n $'/^    @echo off\r$/,/^[^ \r]/{/^[^ \r]/!p}' "$build/doc/README.txt" | sed 's/^    //' \
  >"$scratch/bin/tidy-tree.cmd"
grep -q 'nametidy-preview' "$scratch/bin/tidy-tree.cmd" ||
  fail "README.txt holds no tidy-tree.cmd: $(cat "$scratch/bin/tidy-tree.cmd")"

# Folder names that a careless script would expand (%x%, !x!), split (&,
# spaces) or unescape (^), at every level, and a variable x to expand.
odd='Ωδή a b&c %x% ^!x!(1)'
library=$scratch/library
mkdir -p "$library/${odd}_bpm.d/CD_1-ego.disc" "$library/Live_Set-dsp.2004"
touch "$library/Cover_Art-dsp.jpg" "$library/${odd}_bpm.d/CD_1-ego.disc/01_Intro-dsp.mp3" \
  "$library/${odd}_bpm.d/Booklet_Scan-dsp.pdf" "$library/Live_Set-dsp.2004/02_Song_bpm.mp3"
export x=EXPANDED
export WINEPATH="$(winepath -w "$build");$(winepath -w "$scratch/bin")"
cd "$library" || exit 1
before=$(find . | LC_ALL=C sort)

"$wine" cmd /c tidy-tree preview >"$scratch/preview.out" 2>&1 ||
  fail "tidy-tree preview failed: $(cat "$scratch/preview.out")"
[[ $(find . | LC_ALL=C sort) == "$before" ]] || fail "tidy-tree preview renamed something"
for line in "01_Intro-dsp.mp3 -> '01 Intro.mp3'" "CD_1-ego.disc -> 'CD 1.disc'" \
    "02_Song_bpm.mp3 -> '02 Song.mp3'" "'${odd}_bpm.d' -> '$odd.d'"; do
  grep -qxF -- "$line" <(tr -d '\r' <"$scratch/preview.out") ||
    fail "tidy-tree preview does not show: $line"
done

"$wine" cmd /c tidy-tree >"$scratch/tidy.out" 2>&1 ||
  fail "tidy-tree failed: $(cat "$scratch/tidy.out")"
after=$(find . | LC_ALL=C sort)
wanted=$(LC_ALL=C sort <<END
.
./Cover Art.jpg
./Live Set.2004
./Live Set.2004/02 Song.mp3
./$odd.d
./$odd.d/Booklet Scan.pdf
./$odd.d/CD 1.disc
./$odd.d/CD 1.disc/01 Intro.mp3
END
)
[[ $after == "$wanted" ]] || fail "after tidy-tree the tree is
$after
not
$wanted
and cmd said
$(cat "$scratch/tidy.out")"

if ((failures)); then
  echo "cmd recipe: $failures failures" >&2
  exit 1
fi
echo "cmd recipe: tidy-tree.cmd previews and tidies every level, as README.txt says"
