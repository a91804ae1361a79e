#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs the README's and the manual pages' recipes for a music library as
# written, each from a home folder that holds the library ~/Music and files
# of its own (a fresh terminal starts there), with the built programs first
# on PATH; checks that nothing outside the library is ever renamed, that a
# recipe that renames does nothing where the library is missing, and that
# each document holds each recipe as it is run here.
#   recipes_test.sh BUILD_DIR SOURCE_DIR
set -u
build=$(cd "$1" && pwd) source=$2
failures=0
fail() {
  echo "recipes: $*" >&2
  failures=$((failures + 1))
}

# The recipes, as the documents write them.
preview_recipe=$(cat <<'END'
nametidy-preview --recursive ~/Music
END
)
tidy_recipe=$(cat <<'END'
cd ~/Music && find . -depth -type d ! -path '*/.*' -exec sh -c 'cd "$1" && nametidy' sh {} \;
END
)
again_recipe=$(cat <<'END'
cd ~/Music && for pass in 1 2 3 4 5; do
  nametidy-preview --recursive --check --quiet
  [ $? -eq 1 ] || break
  find . -depth -type d ! -path '*/.*' -exec sh -c 'cd "$1" && nametidy' sh {} \;
done
END
)
job_recipe=$(cat <<'END'
nametidy-preview --recursive --check --quiet ~/Music
case $? in
  1) notify-send 'Music needs tidying' ;;
  2) notify-send 'Music could not be checked' ;;
esac
END
)
null_recipe=$(cat <<'END'
cd ~/Music &&
nametidy-preview --null |
while IFS= read -r -d '' kind && IFS= read -r -d '' old &&
      IFS= read -r -d '' new; do
  case $kind:$old in
    rename:*.[mM][pP]3) mv -n -- "$old" "$new" ;;
  esac
done
END
)

# The documents hold the recipes as they are run here: README.md indented
# as a code block, the manual pages as man shows them.
shown_page() { MANWIDTH=200 man -E UTF-8 -l "$build/doc/$1.1" 2>/dev/null | sed 's/^ *//'; }
readme=$(cat "$source/README.md")
nametidy_page=$(shown_page nametidy)
preview_page=$(shown_page nametidy-preview)
for recipe in "$preview_recipe" "$tidy_recipe" "$again_recipe" "$job_recipe" "$null_recipe"; do
  [[ $readme == *"$(sed 's/^/    /' <<<"$recipe")"* ]] || fail "README.md lacks:
$recipe"
done
for recipe in "$tidy_recipe" "$again_recipe"; do
  [[ $nametidy_page == *"$(sed 's/^ *//' <<<"$recipe")"* ]] || fail "nametidy(1) lacks:
$recipe"
done
for recipe in "$preview_recipe" "$job_recipe" "$null_recipe"; do
  [[ $preview_page == *"$(sed 's/^ *//' <<<"$recipe")"* ]] || fail "nametidy-preview(1) lacks:
$recipe"
done

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
home=$scratch/home
# Stand-ins that only say they ran: notify-send, and for the bounded loop a
# nametidy that never renames anything.
mkdir -p "$scratch/bin" "$scratch/stuck"
printf '#!/bin/sh\nprintf "%%s\\n" "$*" >>"%s"\n' "$scratch/notified" >"$scratch/bin/notify-send"
printf '#!/bin/sh\necho pass >>"%s"\n' "$scratch/stuck.log" >"$scratch/stuck/nametidy"
chmod +x "$scratch/bin/notify-send" "$scratch/stuck/nametidy"

# A home folder: the user's own files around a library of three levels with
# tagged folder names, .MP3 files, a stack of tags out of table order, a
# hidden entry and a .git folder. With `bare`, no library (a mistyped or
# unmounted one).
make_home() {
  rm -rf "$home"
  mkdir -p "$home/Documents" "$home/src/my_app/my_app"
  touch "$home/.bash_history" "$home/Documents/Tax_Return_2025.pdf" \
    "$home/src/my_app/my_app/__init__.py" "$home/Music_notes-dsp.txt"
  [[ ${1:-} == bare ]] && return
  local music=$home/Music
  mkdir -p "$music/Live_Set-dsp.2004/CD_1-ego.disc" "$music/.git/refs_x-dsp.d"
  touch "$music/Cover_Art-dsp.jpg" "$music/Loud-DSP.MP3" "$music/x-dsp-ego.mp3" \
    "$music/notes_1.txt" "$music/.Album_Art.jpg" \
    "$music/Live_Set-dsp.2004/Booklet_Scan-dsp.pdf" \
    "$music/Live_Set-dsp.2004/CD_1-ego.disc/01_Intro-dsp.mp3" \
    "$music/Live_Set-dsp.2004/CD_1-ego.disc/02_Song_bpm.mp3" \
    "$music/.git/objects_y-dsp.pack" "$music/.git/refs_x-dsp.d/HEAD_z-dsp.txt"
}
outside() { (cd "$home" && find . -path ./Music -prune -o -print | LC_ALL=C sort); }
library() { (cd "$home/Music" && find . | LC_ALL=C sort); }

# Runs recipe $2 as written, in bash, from the home folder, with HOME set
# to it and the programs of $3 (the build's) first on PATH; its output in
# $out, its status in $status. Checks first that HOME is the scratch one,
# and after that nothing outside the library was renamed.
run() {
  local title=$1 recipe=$2 programs=${3:-$build} before
  if [[ $home != "$scratch/home" || ! -d $home || $(cd "$home" && pwd -P) != "$(cd "$scratch" && pwd -P)/home" ]]; then
    echo "recipes: HOME would not be the scratch folder; nothing run" >&2
    exit 1
  fi
  before=$(outside)
  out=$(cd "$home" && HOME=$home PATH="$programs:$scratch/bin:$PATH" bash -c "$recipe" 2>&1)
  status=$?
  [[ $(outside) == "$before" ]] || fail "$title: renamed outside the library:
$(diff <(echo "$before") <(outside))"
}

# The library after one pass, on any file system: where the directory lists
# a renamed entry again, x-dsp.mp3 is cleaned to x.mp3 in the same pass.
tidied=$(LC_ALL=C sort <<'END'
.
./.Album Art.jpg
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
./Loud.MP3
./notes 1.txt
./x.mp3
END
)

# The preview: every folder but the hidden ones' contents, nothing renamed.
make_home
untouched=$(library)
run preview "$preview_recipe"
((status == 0)) || fail "the preview recipe exits $status: $out"
for line in "$home/Music:" "Cover_Art-dsp.jpg -> 'Cover Art.jpg'" "$home/Music/Live_Set-dsp.2004:" \
    "$home/Music/Live_Set-dsp.2004/CD_1-ego.disc:" "01_Intro-dsp.mp3 -> '01 Intro.mp3'" \
    "02_Song_bpm.mp3 -> '02 Song.mp3'" ".Album_Art.jpg -> '.Album Art.jpg' (hidden entry)"; do
  grep -qxF -- "$line" <<<"$out" || fail "the preview does not show: $line"
done
grep -qE 'objects_y|refs_x|HEAD_z' <<<"$out" && fail "the preview went into .git"
[[ $(library) == "$untouched" ]] || fail "the preview renamed something"

# One pass, deepest folders first: every level tidied, .git's contents left.
run tidy "$tidy_recipe"
((status == 0)) || fail "the tidy recipe exits $status: $out"
after=$(library | sed 's|^\./x-dsp\.mp3$|./x.mp3|' | LC_ALL=C sort)
[[ $after == "$tidied" ]] || fail "after the tidy recipe the library is
$after
not
$tidied"

# Passes until nothing is left: x-dsp-ego.mp3 needs two where the directory
# does not list it again.
make_home
run again "$again_recipe"
((status == 0)) || fail "the repeating recipe exits $status: $out"
[[ $(library) == "$tidied" ]] || fail "after the repeating recipe the library is
$(library)"
# Renames that never happen: it stops after five passes all the same.
make_home
rm -f "$scratch/stuck.log"
run "again, stuck" "$again_recipe" "$scratch/stuck:$build"
passes=$(($(wc -l <"$scratch/stuck.log") / 3))  # three folders a pass
((passes == 5)) || fail "the repeating recipe made $passes passes where every rename fails"

# The job: work deep down only, none, and a missing library, each told apart.
make_home
(cd "$home/Music" && rm -- .Album_Art.jpg Cover_Art-dsp.jpg Loud-DSP.MP3 x-dsp-ego.mp3 notes_1.txt \
  Live_Set-dsp.2004/Booklet_Scan-dsp.pdf && mv Live_Set-dsp.2004/CD_1-ego.disc Live_Set-dsp.2004/CD1 &&
  mv Live_Set-dsp.2004 LiveSet)
"$build/nametidy-preview" --check --quiet "$home/Music" ||
  fail "the top folder of the job's library is not clean: the test proves nothing"
rm -f "$scratch/notified"
run job "$job_recipe"
[[ $(cat "$scratch/notified" 2>/dev/null) == "Music needs tidying" ]] ||
  fail "the job recipe, with work below the top folder, notified: $(cat "$scratch/notified" 2>/dev/null)"
(cd "$home" && HOME=$home PATH="$build:$PATH" bash -c "$again_recipe") >/dev/null
rm -f "$scratch/notified"
run "job, tidy" "$job_recipe"
[[ -e $scratch/notified ]] && fail "the job recipe, on a tidy library, notified: $(cat "$scratch/notified")"
make_home bare
run "job, no library" "$job_recipe"
[[ $(cat "$scratch/notified" 2>/dev/null) == "Music could not be checked" ]] ||
  fail "the job recipe, without a library, notified: $(cat "$scratch/notified" 2>/dev/null)"

# The .mp3 files of the top folder, in any case, exactly as listed.
make_home
run null "$null_recipe"
((status == 0)) || fail "the --null recipe exits $status: $out"
wanted=$(sed -e 's|^\./Loud-DSP\.MP3$|./Loud.MP3|' -e 's|^\./x-dsp-ego\.mp3$|./x-dsp.mp3|' \
  <<<"$untouched" | LC_ALL=C sort)
[[ $(library) == "$wanted" ]] || fail "after the --null recipe the library is
$(library)
not
$wanted"

# Without a library, a recipe that renames stops at its first step.
for recipe in "$tidy_recipe" "$again_recipe" "$null_recipe"; do
  make_home bare
  run "no library" "$recipe"
  ((status != 0)) || fail "without a library, this exits 0:
$recipe"
done

if ((failures)); then
  echo "recipes: $failures failures" >&2
  exit 1
fi
echo "recipes: all five run as written from a home folder, renaming nothing outside the library"
