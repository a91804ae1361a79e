#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs the README's and the manual pages' recipes for a music library, as
# written, on a tree of three levels with tagged folder names and a .git
# folder, with the built programs first on PATH; and checks that each
# document holds each recipe as it is run here.
#   recipes_test.sh BUILD_DIR SOURCE_DIR
set -u
build=$1 source=$2
export PATH="$build:$PATH"
failures=0
fail() {
  echo "recipes: $*" >&2
  failures=$((failures + 1))
}

preview_recipe="find . -name '.?*' -prune -o -type d -exec nametidy-preview {} +"
tidy_recipe="find . -depth -type d ! -path '*/.*' -exec sh -c 'cd \"\$1\" && nametidy' sh {} \\;"

# The documents hold the recipes as they are run here.
for recipe in "$preview_recipe" "$tidy_recipe"; do
  grep -qxF "    $recipe" "$source/README.md" || fail "README.md lacks: $recipe"
  MANWIDTH=200 man -E UTF-8 -l "$build/doc/nametidy.1" 2>/dev/null | grep -qF -- "$recipe" ||
    fail "nametidy(1) lacks: $recipe"
done
MANWIDTH=200 man -E UTF-8 -l "$build/doc/nametidy-preview.1" 2>/dev/null |
  grep -qF -- "$preview_recipe" || fail "nametidy-preview(1) lacks: $preview_recipe"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
library=$scratch/library
mkdir -p "$library/Live_Set-dsp.2004/CD_1-ego.disc" "$library/.git/refs_x-dsp.d"
touch "$library/Cover_Art-dsp.jpg" "$library/Live_Set-dsp.2004/Booklet_Scan-dsp.pdf" \
  "$library/Live_Set-dsp.2004/CD_1-ego.disc/01_Intro-dsp.mp3" \
  "$library/Live_Set-dsp.2004/CD_1-ego.disc/02_Song_bpm.mp3" \
  "$library/.git/objects_y-dsp.pack" "$library/.git/refs_x-dsp.d/HEAD_z-dsp.txt"
cd "$library" || exit 1
before=$(find . | LC_ALL=C sort)

# The preview: every folder but the hidden ones, each under its name, and
# nothing renamed.
shown=$(eval "$preview_recipe") || fail "the preview recipe failed"
for line in ".:" "Cover_Art-dsp.jpg -> 'Cover Art.jpg'" "./Live_Set-dsp.2004:" \
    "./Live_Set-dsp.2004/CD_1-ego.disc:" "01_Intro-dsp.mp3 -> '01 Intro.mp3'" \
    "02_Song_bpm.mp3 -> '02 Song.mp3'"; do
  grep -qxF -- "$line" <<<"$shown" || fail "the preview does not show: $line"
done
grep -qE 'objects_y|refs_x|HEAD_z' <<<"$shown" && fail "the preview went into .git"
[[ $(find . | LC_ALL=C sort) == "$before" ]] || fail "the preview renamed something"

# The pass, deepest folders first: every level tidied, .git left alone.
eval "$tidy_recipe" || fail "the tidy recipe failed"
after=$(find . | LC_ALL=C sort)
wanted=$(LC_ALL=C sort <<'END'
.
./.git
./.git/objects_y-dsp.pack
./.git/refs_x-dsp.d
./.git/refs_x-dsp.d/HEAD_z-dsp.txt
./Cover Art.jpg
./Live Set.2004
./Live Set.2004/Booklet Scan.pdf
./Live Set.2004/CD 1.disc
./Live Set.2004/CD 1.disc/01 Intro.mp3
./Live Set.2004/CD 1.disc/02 Song.mp3
END
)
[[ $after == "$wanted" ]] || fail "after the tidy recipe the tree is
$after
not
$wanted"

if ((failures)); then
  echo "recipes: $failures failures" >&2
  exit 1
fi
echo "recipes: both run as written, with what the documents promise"
