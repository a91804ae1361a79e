#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs README.txt's commands for a tree of folders from cmd, as the built
# README.txt writes them, under Wine's cmd with the built programs on PATH:
# the preview, which must rename nothing, the run, answered y, and its undo,
# on a tree of three levels whose folder names hold what cmd would read as
# its own syntax.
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

# The commands: the indented lines after "cd /d D:\Music", with README.txt's
# CRLF ends, as a user would type them.
mapfile -t commands < <(sed -n $'/^    cd \\/d D:\\\\Music\r$/,/^[^ \r]/{/^    nametidy/p}' \
  "$build/doc/README.txt" | tr -d '\r' | sed 's/^    //')
[[ ${commands[*]} == 'nametidy-here --preview -r nametidy-here -r nametidy-here --undo -r' ]] ||
  fail "README.txt holds not the three commands: ${commands[*]}"

# Folder names that a careless script would expand (%x%, !x!), split (&,
# spaces) or unescape (^), at every level, and a variable x to expand.
odd='Ωδή a b&c %x% ^!x!(1)'
library=$scratch/library
mkdir -p "$library/${odd}_bpm.d/CD_1-ego.disc" "$library/Live_Set-dsp.2004"
touch "$library/Cover_Art-dsp.jpg" "$library/${odd}_bpm.d/CD_1-ego.disc/01_Intro-dsp.mp3" \
  "$library/${odd}_bpm.d/Booklet_Scan-dsp.pdf" "$library/Live_Set-dsp.2004/02_Song_bpm.mp3"
export x=EXPANDED
export WINEPATH="$(winepath -w "$build")"
cd "$library" || exit 1
before=$(find . | LC_ALL=C sort)

# Each command typed in cmd, its answers on standard input.
typed() { printf 'y\r\n\r\n' | "$wine" cmd /c "$1" >"$scratch/out" 2>&1; }

typed "${commands[0]}" || fail "the preview failed: $(cat "$scratch/out")"
[[ $(find . | LC_ALL=C sort) == "$before" ]] || fail "the preview renamed something"
for line in "01_Intro-dsp.mp3 -> '01 Intro.mp3'" "CD_1-ego.disc -> 'CD 1.disc'" \
    "02_Song_bpm.mp3 -> '02 Song.mp3'" "'${odd}_bpm.d' -> '$odd.d'"; do
  grep -qxF -- "$line" <(tr -d '\r' <"$scratch/out") || fail "the preview does not show: $line"
done

typed "${commands[1]}" || fail "the run failed: $(cat "$scratch/out")"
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
[[ $after == "$wanted" ]] || fail "after the run the tree is
$after
not
$wanted
and cmd said
$(cat "$scratch/out")"

typed "${commands[2]}" || fail "the undo failed: $(cat "$scratch/out")"
[[ $(find . | LC_ALL=C sort) == "$before" ]] || fail "the undo left
$(find . | LC_ALL=C sort)
and cmd said
$(cat "$scratch/out")"

if ((failures)); then
  echo "cmd recipe: $failures failures" >&2
  exit 1
fi
echo "cmd recipe: README.txt's commands preview, tidy and undo every level from cmd"
