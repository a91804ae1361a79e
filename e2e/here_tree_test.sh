#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# nametidy-here --recursive on Linux, run as a user runs it, on a library of
# three levels under BASE: tagged folder names, a collision and stacks out
# of the table's order, a hidden folder of tagged names, a hidden file, and
# a link to a folder outside. Every file holds its first path, so that what
# became of each entry is told by its content, whatever its path now.
#   SOURCE_DIR=... here_tree_test.sh BUILD_DIR BASE CASE
# CASE is one of:
#   run        -r leaves the tree as the per-folder recipe leaves a copy,
#              after one question answered on standard input, .git and the
#              link untouched; two runs, then two undos, each putting back
#              one run; --history -r
#   subfolder  --undo -r on a folder under the run's top undoes the run
#              there only, and the top's undo then the rest, saying which
#              folders were undone already
#   edges      a folder that the run gives a hidden name, a pass of the top
#              alone just after a run, a later pass of a subfolder alone,
#              and a tree whose only work left is kept entries
#   unstable   on a file system without lasting identities (the matrix's
#              exfat-fuse), a run of three levels undone whole, each
#              folder found again by the path it was passed at
#   waits      while the question waits (as the user nobody, since root
#              reads through mode 000) one folder is made unreadable and
#              another moved: each is told and left as it is, its parent's
#              listing changed too, the rest is done, and the status is 3
#   stop       SIGINT in the middle of a run of three folders of 100 files
#              (and their top, whose names they are): it stops after the
#              rename in hand in the second, beginning neither the third nor the top,
#              records the stop in the folder's and the run's records, says
#              so and exits 130; --history -r says stopped, and --undo -r
#              puts back the whole tree
# Exit status 0 fine, 1 a fault, 77 the case cannot run here (SKIPPED).
set -u
build=$(cd "$1" && pwd) base=$2 case=$3
here=$build/nametidy-here
failures=0
fail() {
  echo "here tree $case: $*" >&2
  failures=$((failures + 1))
}

scratch=$(mktemp -d -p "$base" here-tree.XXXXXX) || exit 1
# The records are kept off BASE: a file system that every user may write
# (an exFAT mount is mode 0777) holds no state folder that nametidy-here
# trusts.
state_home=$(mktemp -d) || exit 1
trap '[[ -n ${KEEP:-} ]] || rm -rf "$scratch" "$state_home"' EXIT
chmod 755 "$scratch" "$state_home"
export XDG_STATE_HOME=$state_home/state
lib=$scratch/Music

# Makes the library at $1, each file holding its path in it.
make_library() {
  local at=$1 file
  mkdir -p "$at/Live_Set-dsp.2004/CD_1-ego.disc" "$at/Other_Artist" "$at/.git/old_refs-dsp.d"
  for file in Cover_Art-dsp.jpg .hidden_note-dsp.txt Live_Set-dsp.2004/Booklet-dsp.pdf \
      Live_Set-dsp.2004/Booklet.pdf Live_Set-dsp.2004/CD_1-ego.disc/01_Intro-dsp.mp3 \
      Live_Set-dsp.2004/CD_1-ego.disc/02_Song-dsp-ego.mp3 Other_Artist/Track_A-dsp-ego.mp3 \
      .git/HEAD_z-dsp.txt .git/old_refs-dsp.d/x_y-dsp.txt; do
    printf '%s' "$file" >"$at/$file"
  done
  mkdir -p "$scratch/outside"
  printf 'outside' >"$scratch/outside/Out_Side-dsp.txt"
  ln -s "$scratch/outside" "$at/Linked_Folder"
}

# Every entry of the tree at $1 (default $lib), its path and, for a file,
# what it holds, one a line, sorted: the tree's whole state.
tree_state() {
  local at=${1:-$lib} path held
  (cd "$at" && find . -mindepth 1 -printf '%P\n' | LC_ALL=C sort) | while IFS= read -r path; do
    if [[ -f $at/$path && ! -L $at/$path ]]; then
      held=""
      IFS= read -r -d '' held <"$at/$path"
      printf '%s\t%s\n' "$path" "$held"
    else
      printf '%s\n' "$path"
    fi
  done
}

# Runs nametidy-here with arguments "$@", answering y on standard input;
# its output in $scratch/out and $scratch/err, its status in `status`.
answered() {
  echo y | "$here" "$@" >"$scratch/out" 2>"$scratch/err"
  status=$?
}

# Starts "$@" with a fifo for its standard input, its output in
# $scratch/out and $scratch/err, and waits until it asks; `pid` is its
# process, and descriptor 3 the fifo's end that answers.
start_asked() {
  mkfifo "$scratch/answer"
  "$@" <"$scratch/answer" >"$scratch/out" 2>"$scratch/err" &
  pid=$!
  exec 3>"$scratch/answer"
  for ((i = 0; i < 200; ++i)); do
    grep -qF '[y/N]' "$scratch/out" && break
    sleep 0.05
  done
  grep -qF '[y/N]' "$scratch/out" || fail "no question was asked"
}
# Answers start_asked's question y, and waits for the end: its status in
# `status`.
answer_yes() {
  echo y >&3
  exec 3>&-
  wait "$pid"
  status=$?
}

# The state of the library after the per-folder recipe, made on a copy.
recipe_state() {
  rm -rf "$scratch/copy"
  make_library "$scratch/copy"
  (cd "$scratch/copy" &&
    find . -depth -type d ! -path '*/.*' -exec sh -c 'cd "$1" && "$2"' sh {} "$build/nametidy" \;)
  tree_state "$scratch/copy"
}

case $case in
  run)
    make_library "$lib"
    first=$(tree_state)
    outside_before=$(tree_state "$scratch/outside")
    expected=$(recipe_state)
    answered -r "$lib"
    ((status == 0)) || fail "the run ended with $status: $(cat "$scratch/err")"
    [[ $(grep -o '\[y/N\]' "$scratch/out" | wc -l) == 1 ]] || fail "not one question: $(cat "$scratch/out")"
    grep -qF 'Tree: 4 of 4 folders with work' "$scratch/out" || fail "no totals: $(cat "$scratch/out")"
    after_one=$(tree_state)
    [[ $after_one == "$expected" ]] || fail "the run and the recipe differ:
$(diff <(echo "$expected") <(echo "$after_one"))"
    [[ $after_one == *$'.git/old_refs-dsp.d/x_y-dsp.txt\t.git/old_refs-dsp.d/x_y-dsp.txt'* ]] ||
      fail ".git was changed"
    [[ $after_one == *$'.hidden note.txt\t.hidden_note-dsp.txt'* ]] || fail "the hidden file was not renamed"
    [[ $(tree_state "$scratch/outside") == "$outside_before" ]] || fail "the linked folder was changed"
    # A second run, over files added since.
    printf 'added' >"$lib/Live Set.2004/CD 1.disc/03_Encore-dsp.mp3"
    mkdir "$lib/New_Album-ego.x"
    printf 'added' >"$lib/New_Album-ego.x/01_One-dsp.mp3"
    before_two=$(tree_state)
    answered -r "$lib"
    ((status == 0)) || fail "the second run ended with $status: $(cat "$scratch/err")"
    [[ -f "$lib/New Album.x/01 One.mp3" && -f "$lib/Live Set.2004/CD 1.disc/03 Encore.mp3" ]] ||
      fail "the second run left $(tree_state)"
    "$here" --history -r "$lib" >"$scratch/history" || fail "--history -r failed"
    [[ $(grep -c '^[0-9]' "$scratch/history") == 2 ]] || fail "--history -r: $(cat "$scratch/history")"
    grep -qF "  4 folders, 9 renamed, 1 kept" "$scratch/history" || fail "--history -r: $(cat "$scratch/history")"
    # Each undo puts back one run, the last first.
    answered --undo -r "$lib"
    ((status == 0)) || fail "the first undo ended with $status: $(cat "$scratch/err")"
    [[ $(grep -o '\[y/N\]' "$scratch/out" | wc -l) == 1 ]] || fail "the undo asked not once"
    [[ $(tree_state) == "$before_two" ]] || fail "the first undo did not put back the second run:
$(diff <(echo "$before_two") <(tree_state))"
    answered --undo -r "$lib"
    ((status == 0)) || fail "the second undo ended with $status: $(cat "$scratch/err")"
    rm -r "$lib/Live_Set-dsp.2004/CD_1-ego.disc/03_Encore-dsp.mp3" "$lib/New_Album-ego.x"
    [[ $(tree_state) == "$first" ]] || fail "the second undo did not put back the first run:
$(diff <(echo "$first") <(tree_state))"
    answered --undo -r "$lib"
    grep -qF 'Nothing to undo' "$scratch/out" || fail "a third undo: $(cat "$scratch/out")"
    # A pass whose record is no longer whole is told so, and its run not
    # taken for undone.
    record=$(find "$XDG_STATE_HOME/nametidy" -name '*.pass' | LC_ALL=C sort | head -n 1)
    printf 'Z' | dd of="$record" bs=1 seek=30 conv=notrunc status=none
    "$here" --history -r "$lib" >"$scratch/history" || fail "--history -r failed"
    grep -qF "its record cannot be read as this run's" "$scratch/history" ||
      fail "a corrupt pass's record is not told: $(cat "$scratch/history")"
    [[ $(grep -c '; undone$' "$scratch/history") == 1 ]] && grep -qF '; undone in part' "$scratch/history" ||
      fail "a run with an unread pass is called undone: $(cat "$scratch/history")"
    ;;

  subfolder)
    make_library "$lib"
    first=$(tree_state)
    answered -r "$lib"
    ((status == 0)) || fail "the run ended with $status: $(cat "$scratch/err")"
    answered --undo -r "$lib/Live Set.2004"
    ((status == 0)) || fail "the subfolder's undo ended with $status: $(cat "$scratch/err")"
    grep -qF '2 folders of the run lie outside this folder' "$scratch/out" ||
      fail "the folders outside are not told: $(cat "$scratch/out")"
    now=$(tree_state)
    [[ $now == *$'Live Set.2004/CD_1-ego.disc/01_Intro-dsp.mp3\t'* &&
      $now == *$'Live Set.2004/Booklet-dsp.pdf\t'* && $now == *$'Other Artist/Track A-dsp.mp3\t'* ]] ||
      fail "the subfolder's undo left $now"
    "$here" --history -r "$lib" | grep -qF 'undone in part' || fail "--history -r does not say undone in part"
    answered --undo -r "$lib"
    ((status == 0)) || fail "the top's undo ended with $status: $(cat "$scratch/err")"
    [[ $(grep -c '^(undone already)$' "$scratch/out") == 2 ]] ||
      fail "the folders undone already are not told: $(cat "$scratch/out")"
    [[ $(tree_state) == "$first" ]] || fail "the top's undo did not put back the rest:
$(diff <(echo "$first") <(tree_state))"
    ;;

  edges)
    # A folder the run hides: its undo walks into it to put it back.
    mkdir -p "$lib/-dsp.cfg"
    printf 'c' >"$lib/-dsp.cfg/c-dsp.txt"
    printf 'a' >"$lib/a-dsp.txt"
    first=$(tree_state)
    answered -r "$lib"
    [[ -e $lib/.cfg/c.txt ]] || fail "the run left $(tree_state)"
    answered --undo -r "$lib"
    ((status == 0)) || fail "the undo of a hidden folder ended with $status: $(cat "$scratch/err")"
    [[ $(tree_state) == "$first" ]] || fail "the undo of a hidden folder left $(tree_state)"
    # A pass of the top alone, in the same second as the run before it, is
    # the later: it is undone first.
    answered -r "$lib"
    printf 'e' >"$lib/e-dsp.txt"
    "$here" --yes "$lib" >/dev/null || fail "the lone pass failed"
    answered --undo -r "$lib"
    [[ -e $lib/e-dsp.txt && -e $lib/a.txt ]] || fail "not the lone pass undone: $(tree_state)"
    answered --undo -r "$lib"
    [[ $(tree_state) == *$'a-dsp.txt\ta'* && $(tree_state) == *$'-dsp.cfg/c-dsp.txt\tc'* ]] ||
      fail "the run after the lone pass: $(tree_state)"
    # A later pass of a subfolder alone keeps that folder's part of the run.
    rm "$lib/e-dsp.txt"
    answered -r "$lib"
    printf 'f' >"$lib/.cfg/f-dsp.txt"
    "$here" --yes "$lib/.cfg" >/dev/null || fail "the subfolder's pass failed"
    answered --undo -r "$lib"
    ((status == 3)) || fail "a folder with a later pass: status $status, not 3"
    grep -qF "is not undone yet: nametidy-here --undo" "$scratch/err" ||
      fail "the later pass is not told: $(cat "$scratch/err")"
    [[ -e $lib/-dsp.cfg/c.txt && -e $lib/-dsp.cfg/f.txt && -e $lib/a-dsp.txt ]] ||
      fail "a folder with a later pass: $(tree_state)"
    # Only kept entries left, and one folder changed while it waited: no
    # folder was done.
    rm -rf "${lib:?}"/* "$lib"/.cfg "$lib"/-dsp.cfg
    mkdir "$lib/A" "$lib/B"
    printf 'x' >"$lib/B/x-dsp.txt"
    printf 'x' >"$lib/B/x.txt"
    printf 'a' >"$lib/A/a-dsp.txt"
    start_asked "$here" -r "$lib"
    printf 'n' >"$lib/A/new.txt"
    answer_yes
    ((status == 2)) || fail "nothing done: status $status, not 2: $(cat "$scratch/err")"
    ;;

  unstable)
    mkdir -p "$lib/Live_Set-dsp.2004/CD_1-ego.disc"
    for file in Cover_Art-dsp.jpg Live_Set-dsp.2004/Booklet-dsp.pdf \
        Live_Set-dsp.2004/CD_1-ego.disc/01_Intro-dsp.mp3; do
      printf '%s' "$file" >"$lib/$file"
    done
    first=$(tree_state)
    answered -r "$lib"
    ((status == 0)) || fail "the run ended with $status: $(cat "$scratch/err")"
    [[ -e "$lib/Live Set.2004/CD 1.disc/01 Intro.mp3" ]] || fail "the run left $(tree_state)"
    answered --undo -r "$lib"
    ((status == 0)) || fail "the undo ended with $status: $(cat "$scratch/out") $(cat "$scratch/err")"
    [[ $(tree_state) == "$first" ]] || fail "the undo left $(tree_state)"
    ;;

  waits)
    as_nobody() { setpriv --reuid=nobody --regid=nogroup --clear-groups -- "$@"; }
    as_nobody true 2>/dev/null || { echo "SKIPPED: here tree waits: setpriv cannot act nobody"; exit 77; }
    make_library "$lib"
    # A copy that nobody can run, wherever the build folder is.
    mkdir "$scratch/bin"
    cp "$here" "$scratch/bin/nametidy-here"
    chown -R nobody:nogroup "$scratch" "$state_home"
    as_nobody "$scratch/bin/nametidy-here" --version >/dev/null ||
      { fail "nobody cannot run nametidy-here"; exit 1; }
    trap '' PIPE  # a run that ended early leaves the answer unread: told below
    start_asked as_nobody env XDG_STATE_HOME="$XDG_STATE_HOME" "$scratch/bin/nametidy-here" -r "$lib"
    chmod 000 "$lib/Other_Artist"
    # Moved, and another folder made at its path.
    mv "$lib/Live_Set-dsp.2004/CD_1-ego.disc" "$lib/Live_Set-dsp.2004/CD_1-moved.disc"
    mkdir "$lib/Live_Set-dsp.2004/CD_1-ego.disc"
    answer_yes
    chmod 755 "$lib/Other Artist"
    ((status == 3)) || fail "the run ended with $status, not 3: $(cat "$scratch/err")"
    for told in "cannot open $lib/Other_Artist: Permission denied; left as it is" \
        "$lib/Live_Set-dsp.2004/CD_1-ego.disc is no longer the folder shown" \
        "$lib/Live_Set-dsp.2004 changed while the question waited"; do
      grep -qF -- "$told" "$scratch/err" || fail "not told: $told (told: $(cat "$scratch/err"))"
    done
    now=$(tree_state)
    [[ $now == *$'Cover Art.jpg\tCover_Art-dsp.jpg'* ]] || fail "the top folder was not tidied: $now"
    # The top folder's pass renames its entries, the folders not done too.
    [[ $now == *$'Other Artist/Track_A-dsp-ego.mp3\t'* &&
      $now == *$'Live Set.2004/CD_1-moved.disc/01_Intro-dsp.mp3\t'* &&
      $now == *$'Live Set.2004/Booklet-dsp.pdf\t'* ]] || fail "a folder told was changed: $now"
    grep -qF '5 renamed in 1 folder, 0 kept; 3 folders not done.' "$scratch/out" || fail "the closing line: $(tail -n 3 "$scratch/out")"
    ;;

  stop)
    command -v strace >/dev/null || { echo "SKIPPED: here tree stop: no strace"; exit 77; }
    strace -o /dev/null true 2>/dev/null || { echo "SKIPPED: here tree stop: strace may not trace here"; exit 77; }
    for album in A_1 B_2 C_3; do
      mkdir -p "$lib/$album"
      for ((i = 0; i < 100; ++i)); do printf '%s' "$album/$i" >"$lib/$album/Track_$i-dsp.mp3"; done
    done
    first=$(tree_state)
    # Renames slowed down to 10 ms each; SIGINT once 130 are recorded, in
    # the second folder (with job control, so that the job does not start
    # with SIGINT ignored).
    set -m
    strace -f -qq -o /dev/null -e trace=renameat2 -e inject=renameat2:delay_exit=10000 \
      env "ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
      "$here" -r --yes "$lib" >"$scratch/out" 2>"$scratch/err" &
    tracer=$!
    set +m
    for ((i = 0; i < 500; ++i)); do
      made=0
      for record in $(find "$XDG_STATE_HOME/nametidy" -name '*.pass' 2>/dev/null); do
        made=$((made + $("$build/record_dump" "$record" | grep -c '^D')))
      done
      ((made >= 130)) && break
      sleep 0.02
    done
    kill -INT "$(pgrep -P "$tracer" -x nametidy-here)"
    wait "$tracer"
    status=$?
    ((status == 130)) || fail "the run stopped by SIGINT exits $status, not 130: $(cat "$scratch/err")"
    made=$(tree_state | grep -c $'^[A-C]_[1-3]/Track [0-9]*\.mp3\t')
    ((made > 100 && made < 200)) || fail "the stop did not land in the second folder ($made renamed)"
    grep -qF "$made renamed in 2 folders, " "$scratch/out" && grep -qF "; stopped as asked, 2 folders not begun." "$scratch/out" &&
      grep -qF "nametidy-here --undo -r $lib puts the names back." "$scratch/out" ||
      fail "the stopped run does not say what it did: $(tail -n 4 "$scratch/out")"
    untouched=0
    for album in A_1 B_2 C_3; do
      [[ -d $lib/$album ]] || fail "the top folder was begun: $album is renamed"
      (($(ls "$lib/$album" | grep -c -- '-dsp\.mp3$') == 100)) && untouched=$((untouched + 1))
    done
    ((untouched == 1)) || fail "$untouched folders untouched by the stopped run, not 1"
    stopped_records=0
    for record in $(find "$XDG_STATE_HOME/nametidy" -name '*.pass'); do
      "$build/record_dump" "$record" | grep -q '^P' && fail "a rename of $record has no outcome"
      "$build/record_dump" "$record" | grep -qx stopped && stopped_records=$((stopped_records + 1))
    done
    ((stopped_records == 1)) || fail "$stopped_records folders' records hold the stop, not 1"
    "$here" --history -r "$lib" >"$scratch/history" || fail "--history -r failed"
    grep -q "  2 folders, $made renamed, .*stopped" "$scratch/history" && ! grep -q 'cut short' "$scratch/history" ||
      fail "--history -r does not say stopped: $(cat "$scratch/history")"
    answered --undo -r "$lib"
    ((status == 0)) || fail "the undo of the stopped run ended with $status: $(cat "$scratch/err")"
    [[ $(tree_state) == "$first" ]] || fail "the undo did not put back the stopped run:
$(diff <(echo "$first") <(tree_state))"
    echo "here tree stop: stopped after $made of 300 renames in the second folder; every one restored"
    ;;

  *)
    echo "here_tree_test.sh: no case $case" >&2
    exit 2
    ;;
esac

if ((failures)); then
  echo "here tree $case: $failures failures" >&2
  exit 1
fi
echo "here tree $case: fine"
