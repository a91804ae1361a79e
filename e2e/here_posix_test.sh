#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# nametidy-here on Linux, run as a user runs it, in real folders under BASE:
# every file holds its first name, so that what became of each entry is
# told by its content, whatever its name now.
#   SOURCE_DIR=... here_posix_test.sh BUILD_DIR BASE CASE [ENTRIES]
# CASE is one of:
#   relist     ENTRIES (2000) files that clean further if listed again,
#              answered y on standard input; the record holds exactly the
#              renames made, second visits included (on a file system that
#              lists entries again, RELIST_EXPECTED=1 makes it required),
#              and --undo restores every first name
#   same       nametidy and nametidy-here --yes leave the same names
#   changes    the folder changed while the question waits
#   swapped    the folder moved, and another made at its path, while the
#              question of a pass or an undo waits
#   kill       SIGKILL part-way through the pass (strace slows the renames)
#   stop       SIGINT part-way through the pass and SIGTERM through its
#              undo: each stops after the rename in hand, records the stop,
#              says so and exits 130; the undos then put every name back
#   home       a tidy of the home folder (a scratch HOME), of a folder above
#              it, by a link to it: with --yes refused (status 2), asked,
#              warned of before the question with the hidden entries named;
#              a folder within the home as any other
#   terminal   under a pseudo-terminal (script): a preview taller than the
#              terminal goes through $PAGER, else /usr/bin/pager (a stand-in
#              bound over it, as root), else none, with LESS=FRX where LESS is
#              unset, the question after it; never through a pipe; --quiet;
#              the progress line of a pass, an undo and a tree's run (from
#              the first rename, nametidy-here-eager), never where standard
#              error is not the terminal
#   refusals   what an undo will not restore, and that it replaces nothing
#   bad-input  missing folder, corrupt and newer records, an unwritable
#              state folder, the end of input at the question, a busy folder
#   statuses   the exit status of a pass and of an undo, done, in part,
#              not at all (a read-only mount), or with nothing to do
#   lost       the record deleted or cut while the pass runs; a stray
#              high pass number
#   undo-cut   an undo killed between a rename back and its record, and a
#              full disk under the state folder before the undo
#   held       the state folder, or a folder on its path, in the folder tidied
#   records    --history --all, a pass recorded at a folder's path for a
#              folder that was there before, and --forget
#   tree       the documents' recipes that tidy and undo a tree of folders,
#              as one run
#   unverified on a file system without lasting identities (the matrix's
#              exfat-fuse), the undo matches loosely and says so
# Exit status 0 fine, 1 a fault, 77 the case cannot run here (SKIPPED).
set -u
build=$(cd "$1" && pwd) base=$2 case=$3 entries=${4:-2000}
here=$build/nametidy-here
dump=$build/record_dump
failures=0
fail() {
  echo "here $case: $*" >&2
  failures=$((failures + 1))
}

scratch=$(mktemp -d -p "$base" here-test.XXXXXX) || exit 1
# The records are kept off BASE: a file system that every user may write
# (an exFAT mount is mode 0777) holds no state folder that nametidy-here
# trusts.
state_home=$(mktemp -d) || exit 1
trap '[[ -n ${KEEP:-} ]] || rm -rf "$scratch" "$state_home"' EXIT
export XDG_STATE_HOME=$state_home/state
dir=$scratch/folder
mkdir "$dir"

# What a traced run of a program is started through: LeakSanitizer cannot
# run under ptrace, so a sanitized build leaves its leak check to the runs
# that strace does not trace (elsewhere this changes nothing).
untraced_leaks=(env "ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0")

# Makes file `name` in $dir, holding its name.
make_file() { printf '%s' "$1" >"$dir/$1"; }
# The names in folder $1 (default $dir), one a line, sorted.
names() { (cd "${1:-$dir}" && find . -mindepth 1 -maxdepth 1 -printf '%P\n' | LC_ALL=C sort); }
# What file $1 of $dir holds, in `held` (read without starting a process).
read_held() { held=""; IFS= read -r -d '' held <"$dir/$1"; }
# Every file of $dir holds its name: every first name is back.
all_first_names() {
  local name
  while IFS= read -r name; do
    [[ -f $dir/$name ]] && read_held "$name"
    [[ $held == "$name" ]] || { fail "$name does not hold its name"; return 1; }
  done < <(names)
}
# The record of the folder's last pass.
last_record() { find "$XDG_STATE_HOME/nametidy" -name '*.pass' | LC_ALL=C sort | tail -n 1; }

# Each name in $dir, a tab, and what the file holds, one a line.
snapshot() {
  local name
  while IFS= read -r name; do
    read_held "$name"
    printf '%s\t%s\n' "$name" "$held"
  done < <(names)
}

# Checks that the record `$1` holds exactly the renames made, on the folder
# `$2` (a snapshot before the pass): applied in order to its names they give the folder's names now, and each file holds the first
# content of the entry the record says it is. Sets `agains` to the number of
# second visits.
check_record() {
  local record=$1 before=$2 kind old new name
  declare -A content=()
  while IFS=$'\t' read -r name old; do content[$name]=$old; done <"$before"
  agains=0
  declare -A made=()
  while IFS=$'\t' read -r kind old new; do
    case $kind in
      D | DR)
        [[ -v content[$old] ]] || { fail "record: $old renamed, but no entry bore that name"; return; }
        [[ -v content[$new] ]] && { fail "record: $old renamed onto $new, which an entry bore"; return; }
        content[$new]=${content[$old]}
        unset "content[$old]"
        [[ -v made[$old] ]] && agains=$((agains + 1))
        made[$new]=1
        ;;
      F) [[ -v content[$old] ]] || fail "record: a failed rename of $old, which no entry bore" ;;
      P | PR) fail "record: the outcome of the rename of $old is missing" ;;
      end | stopped) ;;
      *) fail "record: unexpected line $kind" ;;
    esac
  done < <("$dump" "$record")
  local now
  now=$(names)
  [[ $now == "$(printf '%s\n' "${!content[@]}" | LC_ALL=C sort)" ]] ||
    fail "record: the renames recorded do not give the names in the folder"
  while IFS= read -r name; do
    read_held "$name"
    [[ $held == "${content[$name]}" ]] || fail "record: $name holds $held, not ${content[$name]}"
  done <<<"$now"
}

case $case in
  relist)
    for ((i = 0; i < entries; ++i)); do make_file "song$i-dsp-ego.mp3"; done
    names >"$scratch/before"
    snapshot >"$scratch/snapshot"
    echo y | "$here" "$dir" >"$scratch/out" 2>"$scratch/err"
    status=$?
    ((status == 0)) || fail "the pass ended with $status: $(cat "$scratch/err")"
    check_record "$(last_record)" "$scratch/snapshot"
    grep -qxF 'song0-dsp-ego.mp3 -> song0-dsp.mp3 (song0.mp3 if listed again)' "$scratch/out" ||
      fail "the preview does not say what a second visit gives: $(head -n 3 "$scratch/out")"
    echo "here relist: $entries entries, $agains renamed again when listed anew"
    if [[ ${RELIST_EXPECTED:-0} == 1 ]] && ((agains == 0)); then
      fail "no entry was listed again: this folder does not test second visits"
    fi
    grep -q "renamed again" "$scratch/out" || ((agains == 0)) || fail "the report names no second visit"
    # --history gives the pass's own closing counts.
    closing=$(grep -E '^[0-9]+ renamed' "$scratch/out")
    closing=${closing%.}
    "$here" --history "$dir" | grep -qF "  $closing" ||
      fail "--history does not give the closing line's counts ($closing): $("$here" --history "$dir" | head -n 2)"
    [[ $(names | wc -l) == "$entries" ]] || fail "entries were lost"
    echo y | "$here" --undo "$dir" >"$scratch/out" 2>"$scratch/err" ||
      fail "the undo failed: $(cat "$scratch/err")"
    [[ $(names) == "$(cat "$scratch/before")" ]] || fail "the undo did not restore every first name"
    all_first_names
    ;;

  same)
    mkdir "$scratch/copy"
    for name in 'a_b-dsp.mp3' 'a b.mp3' 'c-dsp.txt' 'c.txt' 'm x-dsp.mp3' 'm_x-dsp-ego.mp3' \
        'x-ego-dsp.flac' '.hidden_bpm.mp3' 'Dir_One-dsp.d'; do
      make_file "$name"
      printf '%s' "$name" >"$scratch/copy/$name"
    done
    (cd "$scratch/copy" && "$build/nametidy") || fail "nametidy failed"
    "$here" --yes "$dir" >/dev/null || fail "nametidy-here --yes failed"
    [[ $(names) == "$(names "$scratch/copy")" ]] || fail "the two programs left different names"
    # Two links of one file are two entries, each renamed once, not one
    # entry listed again.
    rm -rf "$dir" && mkdir "$dir"
    make_file a_x.mp3 && ln "$dir/a_x.mp3" "$dir/b_x.mp3"
    "$here" --yes "$dir" >"$scratch/out" || fail "the pass over two links failed"
    grep -qxF '2 renamed, 0 kept.' "$scratch/out" || fail "two links of one file: $(tail -n 3 "$scratch/out")"
    grep -q 'renamed again' "$scratch/out" && fail "a link is said to be renamed again"
    "$here" --history "$dir" | grep -qF '  2 renamed, 0 kept' || fail "--history counts the links otherwise"
    "$here" --undo --yes "$dir" >/dev/null || fail "the undo of two links failed"
    [[ -e $dir/a_x.mp3 && -e $dir/b_x.mp3 ]] || fail "the undo did not restore both links"
    ;;

  changes)
    for name in Cover-dsp.jpg a-dsp.txt a.txt b-dsp.txt b.txt z.txt Keep-dsp.mp3 Song-dsp.mp3; do
      make_file "$name"
    done
    mkfifo "$scratch/answer"
    "$here" "$dir" <"$scratch/answer" >"$scratch/out" 2>"$scratch/err" &
    pid=$!
    exec 3>"$scratch/answer"
    for ((i = 0; i < 200; ++i)); do
      grep -qF '[y/N]' "$scratch/out" && break
      sleep 0.05
    done
    grep -qF '[y/N]' "$scratch/out" || fail "no question was asked"
    grep -qxF 'kept: a-dsp.txt (a.txt exists)' "$scratch/out" || fail "the preview keeps no a-dsp.txt"
    # Meanwhile: one deleted, one added, the holder of a kept entry's name
    # moved away, one replaced by another file of the same name.
    rm "$dir/Cover-dsp.jpg"
    make_file New-dsp.mp3
    mv "$dir/a.txt" "$dir/a-moved.txt"
    mv "$dir/z.txt" "$dir/b.txt"  # another entry renamed onto a kept entry's holder
    printf 'another Song-dsp.mp3' >"$scratch/replacement"
    mv "$scratch/replacement" "$dir/Song-dsp.mp3"
    names >"$scratch/before"
    snapshot >"$scratch/snapshot"
    echo y >&3
    exec 3>&-
    wait "$pid"
    status=$?
    ((status == 0)) || fail "the pass ended with $status: $(cat "$scratch/err")"
    line=$(grep '^changed while you answered: ' "$scratch/out")
    for change in 'Cover-dsp.jpg is gone' 'New-dsp.mp3 is new' 'a.txt is gone' \
        'a-moved.txt is new' 'b.txt was replaced' 'z.txt is gone' 'Song-dsp.mp3 was replaced'; do
      [[ $line == *"$change"* ]] || fail "not reported: $change (the line: $line)"
    done
    grep -qxF '4 renamed, 1 kept, 7 changed by others.' "$scratch/out" ||
      fail "the closing line: $(tail -n 2 "$scratch/out")"
    check_record "$(last_record)" "$scratch/snapshot"
    "$dump" "$(last_record)" | grep -q 'Cover-dsp.jpg' && fail "the deleted file is recorded"
    "$dump" "$(last_record)" | grep -qxF $'D\tNew-dsp.mp3\tNew.mp3' || fail "the new file's rename is not recorded"
    "$dump" "$(last_record)" | grep -qxF $'D\ta-dsp.txt\ta.txt' || fail "the once kept entry's rename is not recorded"
    "$dump" "$(last_record)" | grep -qxF $'F\tb-dsp.txt\tb.txt' || fail "the kept entry's failed rename is not recorded"
    [[ $(cat "$dir/b.txt") == z.txt && $(cat "$dir/b-dsp.txt") == b-dsp.txt ]] || fail "b.txt or b-dsp.txt changed"
    grep -qF 'renamed: New-dsp.mp3 -> New.mp3 (not in the preview)' "$scratch/out" ||
      fail "the new file's rename is not told"
    "$here" --undo --yes "$dir" >"$scratch/undo" 2>"$scratch/err" || fail "the undo failed: $(cat "$scratch/err")"
    [[ $(names) == "$(cat "$scratch/before")" ]] || fail "the undo did not restore every entry the pass renamed"
    [[ $(cat "$dir/Song-dsp.mp3") == 'another Song-dsp.mp3' ]] || fail "the replacement lost its name"
    ;;

  swapped)
    # Starts `nametidy-here ARGS... $dir`, waits for its question, moves the
    # folder away and makes another at its path, then answers y: nothing may
    # change in either, and it must say so, with status 2.
    swap_while_asking() {
      mkfifo "$scratch/answer"
      "$here" "$@" "$dir" <"$scratch/answer" >"$scratch/out" 2>"$scratch/err" &
      local pid=$!
      exec 3>"$scratch/answer"
      for ((i = 0; i < 200; ++i)); do
        grep -qF '[y/N]' "$scratch/out" && break
        sleep 0.05
      done
      mv "$dir" "$scratch/moved"
      mkdir "$dir"
      printf 'new' >"$dir/a-dsp.txt"
      printf 'new' >"$dir/b.txt"
      (cd "$scratch/moved" && find . | LC_ALL=C sort) >"$scratch/moved-before"
      echo y >&3
      exec 3>&-
      wait "$pid"
      local status=$?
      rm -f "$scratch/answer"
      ((status == 2)) || fail "$*: status $status, not 2: $(cat "$scratch/out" "$scratch/err")"
      grep -qF "no longer names the folder shown" "$scratch/err" || fail "$*: says $(cat "$scratch/err")"
      [[ $(wc -l <"$scratch/err") == 1 ]] || fail "$*: not one line: $(cat "$scratch/err")"
      [[ $(names) == $'a-dsp.txt\nb.txt' ]] || fail "$*: the new folder changed: $(names)"
      [[ $(cd "$scratch/moved" && find . | LC_ALL=C sort) == "$(cat "$scratch/moved-before")" ]] ||
        fail "$*: the folder moved away changed"
    }
    make_file a-dsp.txt
    swap_while_asking
    # And an undo: its pass made first, in a folder of its own.
    rm -rf "$dir" "$scratch/moved"
    mkdir "$dir"
    make_file b-dsp.txt
    "$here" --yes "$dir" >/dev/null || fail "the pass before the undo failed"
    swap_while_asking --undo
    [[ -e $scratch/moved/b.txt ]] || fail "the undo restored b-dsp.txt in the folder moved away"
    ;;

  kill)
    command -v strace >/dev/null || { echo "SKIPPED: here kill: no strace"; exit 77; }
    strace -o /dev/null true 2>/dev/null || { echo "SKIPPED: here kill: strace may not trace here"; exit 77; }
    for ((i = 0; i < 400; ++i)); do make_file "Track_$i-dsp.mp3"; done
    names >"$scratch/before"
    # Each rename takes 20 ms, so the kill lands in the middle of the pass.
    strace -f -qq -o /dev/null -e trace=renameat2 -e inject=renameat2:delay_exit=20000 \
      "$here" --yes "$dir" >"$scratch/out" 2>&1 &
    tracer=$!
    for ((i = 0; i < 400; ++i)); do
      record=$(last_record 2>/dev/null)
      [[ -n $record ]] && (($("$dump" "$record" | grep -c '^D') >= 20)) && break
      sleep 0.02
    done
    pid=$(pgrep -P "$tracer" -x nametidy-here)
    [[ -n $pid ]] || fail "nametidy-here was not found running"
    kill -KILL "$pid"
    { wait "$tracer"; } 2>/dev/null  # killed, as meant
    record=$(last_record)
    made=$(names | grep -c -v -- '-dsp\.mp3$')
    ((made > 0 && made < 400)) || fail "the kill did not land part-way ($made of 400 renamed)"
    "$dump" "$record" | grep -qx end && fail "the record of a killed pass says it ended"
    "$here" --history "$dir" >"$scratch/history" || fail "--history failed"
    grep -q 'cut short' "$scratch/history" || fail "--history does not say cut short: $(cat "$scratch/history")"
    # What a crash may leave besides: the start of an entry never finished.
    printf '\x20\x00I' >>"$record"
    "$here" --undo --yes "$dir" >"$scratch/out" 2>"$scratch/err" || fail "the undo failed: $(cat "$scratch/err")"
    [[ $(names) == "$(cat "$scratch/before")" ]] || fail "the undo did not restore every rename made"
    all_first_names
    "$here" --history "$dir" >"$scratch/history" 2>&1 || fail "--history after the undo: $(cat "$scratch/history")"
    grep -q 'cut short, undone' "$scratch/history" || fail "--history does not say undone: $(cat "$scratch/history")"
    # Under the pass's line, each rename in words: every one made, undone.
    undone=$(grep -c ' (undone)$' "$scratch/history" || true)
    ((undone == made)) || fail "--history lists $undone renames undone, not $made: $(cat "$scratch/history")"
    echo "here kill: killed after $made of 400 renames; every one restored"
    # Killed after an intent, before its rename: the next undo passes over
    # that pass, which renamed nothing, to the one before it.
    rm -f "$dir"/*
    make_file b-dsp.txt
    "$here" --yes "$dir" >/dev/null || fail "the pass before the kill failed"
    make_file c-dsp.txt
    strace -f -qq -o /dev/null -e trace=renameat2 -e inject=renameat2:delay_enter=5000000 \
      "$here" --yes "$dir" >/dev/null 2>&1 &
    tracer=$!
    for ((i = 0; i < 400; ++i)); do
      "$dump" "$(last_record)" 2>/dev/null | grep -q '^P' && break
      sleep 0.02
    done
    kill -KILL "$(pgrep -P "$tracer" -x nametidy-here)"
    { wait "$tracer"; } 2>/dev/null
    [[ -e $dir/c-dsp.txt ]] || fail "the kill came after the rename"
    "$here" --undo --yes "$dir" >"$scratch/out" 2>&1 || fail "the undo after a kill before any rename failed"
    grep -qxF 'b.txt -> b-dsp.txt' "$scratch/out" || fail "the undo did not go on to the pass before: $(cat "$scratch/out")"
    [[ -e $dir/b-dsp.txt && -e $dir/c-dsp.txt ]] || fail "not every first name is back"
    # Killed once its record was made, before a byte of it was written:
    # that record stops neither --history nor the undo of the pass before.
    make_file d-dsp.txt
    "$here" --yes "$dir" >/dev/null || fail "the pass before the early kill failed"
    make_file e-dsp.txt
    passes=$(find "$XDG_STATE_HOME/nametidy" -name '*.pass' | wc -l)
    # The first fsync, of the record's folder once the record is made,
    # waits a second: the kill lands before the record's first write.
    strace -f -qq -o /dev/null -e trace=fsync -e inject=fsync:delay_enter=1000000 \
      "$here" --yes "$dir" >/dev/null 2>&1 &
    tracer=$!
    for ((i = 0; i < 400; ++i)); do
      (($(find "$XDG_STATE_HOME/nametidy" -name '*.pass' | wc -l) > passes)) && break
      sleep 0.02
    done
    kill -KILL "$(pgrep -P "$tracer" -x nametidy-here)"
    { wait "$tracer"; } 2>/dev/null
    [[ -s $(last_record) ]] && fail "the early kill came after the record's first write"
    "$here" --history "$dir" >"$scratch/history" 2>&1 || fail "--history after the early kill: $(cat "$scratch/history")"
    grep -q 'cut short before it began: nothing renamed' "$scratch/history" ||
      fail "--history does not tell the pass killed before it began: $(cat "$scratch/history")"
    "$here" --undo --yes "$dir" >"$scratch/out" 2>&1 || fail "the undo after an early kill failed: $(cat "$scratch/out")"
    grep -qxF 'd.txt -> d-dsp.txt' "$scratch/out" || fail "the undo did not go on to the pass before: $(cat "$scratch/out")"
    [[ -e $dir/d-dsp.txt && -e $dir/e-dsp.txt ]] || fail "not every first name is back after the early kill"
    # Killed after its one rename, before its outcome: the undo puts it back
    # by the names alone, and says so of that one entry. The folder holds
    # that entry alone, so that the listing's order does not matter.
    rm -f "$dir"/*
    make_file f-dsp.txt
    strace -f -qq -o /dev/null -e trace=renameat2 -e inject=renameat2:delay_exit=5000000 \
      "$here" --yes "$dir" >/dev/null 2>&1 &
    tracer=$!
    for ((i = 0; i < 400; ++i)); do
      [[ -e $dir/f.txt ]] && break
      sleep 0.02
    done
    kill -KILL "$(pgrep -P "$tracer" -x nametidy-here)"
    { wait "$tracer"; } 2>/dev/null
    "$here" --undo --yes "$dir" >"$scratch/out" 2>&1 || fail "the undo after a kill before the outcome failed"
    grep -qxF 'f.txt -> f-dsp.txt (unverified)' "$scratch/out" && grep -q '^1 entry is unverified:' "$scratch/out" ||
      fail "the undo after a kill before the outcome says $(cat "$scratch/out")"
    ;;

  stop)
    command -v strace >/dev/null || { echo "SKIPPED: here stop: no strace"; exit 77; }
    strace -o /dev/null true 2>/dev/null || { echo "SKIPPED: here stop: strace may not trace here"; exit 77; }
    for ((i = 0; i < 400; ++i)); do make_file "Track_$i-dsp.mp3"; done
    names >"$scratch/before"
    snapshot >"$scratch/snapshot"
    # Started slowed down (each rename takes 20 ms), and sent `signal` once
    # the record holds `count` lines starting with `kind`; its output in
    # $scratch/out, its status in `status`.
    stopped_run() {
      local signal=$1 kind=$2 count=$3 pid
      shift 3
      # With job control, so that the job does not start with SIGINT
      # ignored (nametidy-here keeps a stop ignored at its start so).
      set -m
      strace -f -qq -o /dev/null -e trace=renameat2 -e inject=renameat2:delay_exit=20000 \
        "${untraced_leaks[@]}" "$here" "$@" >"$scratch/out" 2>&1 &
      tracer=$!
      set +m
      for ((i = 0; i < 400; ++i)); do
        record=$(last_record 2>/dev/null)
        [[ -n $record ]] && (($("$dump" "$record" | grep -c "^$kind") >= count)) && break
        sleep 0.02
      done
      pid=$(pgrep -P "$tracer" -x nametidy-here)
      [[ -n $pid ]] || fail "nametidy-here was not found running"
      kill "-$signal" "$pid"
      wait "$tracer"
      status=$?
    }
    stopped_run INT D 100 --yes "$dir"
    ((status == 130)) || fail "a pass stopped by SIGINT exits $status, not 130: $(cat "$scratch/out")"
    record=$(last_record)
    made=$(names | grep -c -v -- '-dsp\.mp3$')
    ((made > 0 && made < 400)) || fail "the stop did not land part-way ($made of 400 renamed)"
    # Every rename asked for has its outcome, then the stop and the end.
    [[ $("$dump" "$record" | tail -n 2 | tr '\n' ' ') == "stopped end " ]] ||
      fail "the record of a stopped pass does not end in its stop: $("$dump" "$record" | tail -n 3)"
    check_record "$record" "$scratch/snapshot"
    grep -q "^$made renamed, .*; stopped as asked\.$" "$scratch/out" &&
      grep -qxF "Stopped after the rename in hand, recorded in $record; nametidy-here --undo puts the names back." "$scratch/out" ||
      fail "the stopped pass does not say what it did: $(tail -n 3 "$scratch/out")"
    "$here" --history "$dir" >"$scratch/history" || fail "--history failed"
    grep -q "  $made renamed, [0-9]* kept, stopped\$" "$scratch/history" ||
      fail "--history does not say stopped: $(head -n 2 "$scratch/history")"
    # The undo, stopped by SIGTERM once it has put 20 names back.
    stopped_run TERM DR 20 --undo --yes "$dir"
    ((status == 130)) || fail "an undo stopped by SIGTERM exits $status, not 130: $(cat "$scratch/out")"
    back=$("$dump" "$record" | grep -c '^DR')
    ((back > 0 && back < made)) || fail "the undo's stop did not land part-way ($back of $made back)"
    grep -q "^$back restored; stopped as asked\.$" "$scratch/out" &&
      grep -qxF 'Stopped after the rename back in hand; nametidy-here --undo puts back the rest.' "$scratch/out" ||
      fail "the stopped undo does not say what it did: $(tail -n 3 "$scratch/out")"
    "$here" --undo --yes "$dir" >"$scratch/out" 2>&1 || fail "the undo after the stops failed: $(cat "$scratch/out")"
    [[ $(names) == "$(cat "$scratch/before")" ]] || fail "the undos did not restore every rename made"
    all_first_names
    # SIGHUP, the terminal closed (a file manager's window): a stop too.
    rm -rf "$XDG_STATE_HOME"  # every name is back: the next record is the only one
    stopped_run HUP D 50 --yes "$dir"
    ((status == 130)) || fail "a pass stopped by SIGHUP exits $status, not 130: $(cat "$scratch/out")"
    "$here" --undo --yes "$dir" >"$scratch/out" 2>&1 || fail "the undo after SIGHUP failed: $(cat "$scratch/out")"
    all_first_names
    echo "here stop: stopped after $made of 400 renames, its undo after $back; every one restored"
    ;;

  home)
    home=$scratch/home
    mkdir -p "$home/Sub_Folder"
    for name in .bash_hist-dsp .conf_old-dsp.txt Notes-dsp.txt Sub_Folder/A_b-dsp.txt Sub_Folder/.x_y-dsp; do
      printf '%s' "$name" >"$home/$name"
    done
    ln -s "$home" "$scratch/home-link"
    : >"$scratch/out"
    first=$(cd "$scratch" && find . -path ./folder -prune -o -print | LC_ALL=C sort)
    # HOME, the folder, the arguments, the answer (none: --yes), the status,
    # and what standard output and error say.
    rows=(
      "$home|$home|--yes||2|$home is your home folder, where programs keep their settings in hidden entries: --yes does not tidy it"
      "$home|$home|-r --yes||2|$home is your home folder, where programs keep"
      "$home|$scratch|--yes||2|$scratch holds your home folder, $home, where programs keep"
      "$home|$scratch|-r --yes||2|$scratch holds your home folder, $home, where programs keep"
      "$scratch/home-link|$home|--yes||2|$home is your home folder, where programs keep"
      "$home|$home||n|1|Careful: $home is your home folder.
Programs keep their settings in hidden entries there.
This tidy renames 2 of them: .conf_old-dsp.txt, .bash_hist-dsp.

Rename 4 entries? [y/N] n"
      "$home|$scratch|-r|n|1|Careful: $scratch holds your home folder, $home.
Programs keep their settings in hidden entries there and in its folders.
This tidy renames 3 of them: home/Sub_Folder/.x_y-dsp, home/.conf_old-dsp.txt, home/.bash_hist-dsp.

Rename 6 entries in 2 folders? [y/N] n"
    )
    for row in "${rows[@]}"; do
      IFS='|' read -r -d '' at folder arguments answer want said <<<"$row" || true
      said=${said%$'\n'}
      read -r -a options <<<"$arguments"
      printf '%s\n' "$answer" | HOME=$at "$here" "${options[@]}" "$folder" >"$scratch/out" 2>&1
      status=$?
      ((status == want)) || fail "HOME=$at nametidy-here $arguments $folder: status $status, not $want: $(cat "$scratch/out")"
      [[ $(<"$scratch/out") == *"$said"* ]] || fail "HOME=$at nametidy-here $arguments $folder does not say: $said
but: $(cat "$scratch/out")"
      [[ $(cd "$scratch" && find . -path ./folder -prune -o -print | LC_ALL=C sort) == "$first" ]] ||
        fail "HOME=$at nametidy-here $arguments $folder renamed something"
    done
    # Within the home, a folder is a folder like any other.
    HOME=$home "$here" --yes "$home/Sub_Folder" >"$scratch/out" 2>&1 || fail "a tidy within the home failed: $(cat "$scratch/out")"
    grep -q Careful "$scratch/out" && fail "a tidy within the home warns: $(cat "$scratch/out")"
    [[ -f $home/Sub_Folder/'A b.txt' ]] || fail "a tidy within the home did not rename"
    ;;

  terminal)
    command -v script >/dev/null || { echo "SKIPPED: here terminal: no script"; exit 77; }
    for ((i = 0; i < 40; ++i)); do make_file "Track_$i-dsp.mp3"; done
    # A tree of two folders, for the runs.
    tree=$scratch/tree
    mkdir -p "$tree/Disc"
    for ((i = 0; i < 5; ++i)); do printf 'd' >"$tree/Disc/Song_$i-dsp.mp3" && printf 't' >"$tree/Top_$i-dsp.mp3"; done
    # A pager that tells what it was started with, and keeps what it was given.
    printf '#!/bin/sh\nprintf "LESS=%%s args=%%s\\n" "${LESS-unset}" "$*" >"%s/pager.log"\ngrep SigIgn /proc/$$/status >"%s/pager.signals"\ncat >"%s/paged"\n' \
      "$scratch" "$scratch" "$scratch" >"$scratch/pager"
    chmod +x "$scratch/pager"
    # Runs the command "$@" (env assignments first) on a terminal of `rows`
    # rows, standard input at its end; what the terminal shows in
    # $scratch/typescript, its carriage returns as they came.
    on_terminal() {
      local rows=$1
      shift
      rm -f "$scratch/pager.log" "$scratch/paged"
      script -qec "stty rows $rows cols 120; exec $(printf '%q ' "$@")" /dev/null </dev/null >"$scratch/typescript" 2>&1
    }
    shows() { grep -qF -- "$1" "$scratch/typescript"; }
    paged() { [[ -f $scratch/pager.log ]] && grep -qF -- "$1" "$scratch/pager.log" && grep -qF 'Track_1-dsp.mp3 -> ' "$scratch/paged" &&
      ! grep -qF '[y/N]' "$scratch/paged" && ! shows 'Track_1-dsp.mp3 -> ' && shows 'Rename 40 entries? [y/N]'; }
    not_paged() { [[ ! -f $scratch/pager.log ]] && shows 'Track_1-dsp.mp3 -> '; }
    on_terminal 20 env -u LESS "PAGER=$scratch/pager -x" "$here" "$dir"
    paged 'LESS=FRX args=-x' || fail "\$PAGER with LESS unset: $(cat "$scratch/pager.log" "$scratch/typescript" 2>&1 | head -n 5)"
    # It starts with Ctrl+C, Ctrl+\ and a closed pipe acting on it as anywhere.
    ignored=$(awk '{print $2}' "$scratch/pager.signals" 2>/dev/null)
    (((16#${ignored:-1} & 0x1006) == 0)) || fail "the pager starts with signals ignored: SigIgn $ignored"
    on_terminal 20 env LESS=-S "PAGER=$scratch/pager" "$here" "$dir"
    paged 'LESS=-S args=' || fail "\$PAGER with LESS set: $(cat "$scratch/pager.log" 2>&1)"
    on_terminal 200 env "PAGER=$scratch/pager" "$here" "$dir"
    not_paged || fail "a preview that fits the terminal was paged"
    on_terminal 20 env PAGER= "$here" "$dir"
    not_paged || fail "PAGER set empty, a pager ran"
    on_terminal 20 env "PAGER=$scratch/pager" sh -c '"$1" "$2" | cat' sh "$here" "$dir"
    not_paged || fail "a preview through a pipe was paged"
    on_terminal 20 env "PAGER=$scratch/pager" "$here" --preview "$dir"
    grep -qF 'Track_1-dsp.mp3 -> ' "$scratch/paged" || fail "--preview taller than the terminal was not paged"
    on_terminal 20 env "PAGER=$scratch/pager" "$here" --quiet "$dir"
    not_paged && fail "--quiet showed the lines"
    shows '40 would be renamed, 0 kept, 0 already clean' && shows 'Rename 40 entries? [y/N]' ||
      fail "--quiet does not show the counts: $(cat "$scratch/typescript")"
    on_terminal 20 env "PAGER=$scratch/pager" "$here" -r -q "$tree"
    shows "Folder: $tree/Disc"$'\r' && shows '5 would be renamed' && shows 'Tree: 2 of 2 folders with work' &&
      ! shows 'Song_1-dsp.mp3 -> ' || fail "-r --quiet: $(cat "$scratch/typescript")"
    # /usr/bin/pager where PAGER is unset: a stand-in bound over it, then a
    # file that cannot run (none), in a mount namespace of their own.
    if [[ -e /usr/bin/pager ]] && unshare -m true 2>/dev/null; then
      printf 'not a program' >"$scratch/no-pager"
      for stand_in in pager no-pager; do
        on_terminal 20 env -u PAGER -u LESS unshare -m sh -c 'mount --bind "$1" /usr/bin/pager && shift && exec "$@"' \
          sh "$scratch/$stand_in" "$here" "$dir"
        if [[ $stand_in == pager ]]; then
          paged 'LESS=FRX' || fail "/usr/bin/pager was not taken: $(head -n 5 "$scratch/typescript")"
        else
          not_paged || fail "a /usr/bin/pager that cannot run: $(head -n 5 "$scratch/typescript")"
        fi
      done
    else
      echo "SKIPPED: here terminal: /usr/bin/pager cannot be stood in for here (no /usr/bin/pager, or no mount namespace)"
      skipped=1
    fi
    # The progress line: drawn from the first rename, redrawn in place, and
    # cleared before the closing line; never on standard error elsewhere.
    eager=$build/nametidy-here-eager
    for row in "1 renamed|--yes $dir" "1 restored|--undo --yes $dir" "0 of 2 folders done, 1 renamed|-r --yes $tree" \
      "0 of 2 folders done, 1 restored|--undo -r --yes $tree"; do
      IFS='|' read -r line arguments <<<"$row"
      read -r -a options <<<"$arguments"
      on_terminal 200 "$eager" "${options[@]}"
      shows $'\r'"$line"$'\r' && grep -qE $'\r {9,}\r' "$scratch/typescript" ||
        fail "nametidy-here $arguments shows no progress line $line: $(cat -A "$scratch/typescript" | tail -n 4)"
      # A line that ends in a count of the progress line's, not cleared before the newline.
      grep -qE $'\r[0-9][^\r]* (renamed|restored)\r$' "$scratch/typescript" && fail "the progress line of $arguments was not cleared"
    done
    on_terminal 200 sh -c '"$1" --yes "$2" 2>"$3"' sh "$eager" "$dir" "$scratch/err"
    [[ -s $scratch/err ]] && fail "a progress line where standard error is a file: $(cat -A "$scratch/err")"
    "$here" --undo --yes "$dir" >/dev/null || fail "the last undo failed"
    all_first_names
    ((${skipped:-0})) && exit 77
    ;;

  refusals)
    for name in a-dsp.txt b-dsp.txt c-dsp.txt d-dsp.txt; do make_file "$name"; done
    "$here" --yes "$dir" >/dev/null || fail "the pass failed"
    printf 'a new a-dsp.txt' >"$dir/a-dsp.txt"  # the old name taken
    rm "$dir/b.txt"                              # the entry gone
    printf 'another c.txt' >"$scratch/c"          # replaced by another of its name
    mv "$scratch/c" "$dir/c.txt"
    names >"$scratch/before"
    echo y | "$here" --undo "$dir" >"$scratch/out" 2>"$scratch/err"
    status=$?
    ((status == 3)) || fail "the undo done in part ended with $status, not 3: $(cat "$scratch/err")"
    for line in 'not restored: a-dsp.txt (a-dsp.txt is taken)' 'not restored: b-dsp.txt (b.txt is gone)' \
        'not restored: c-dsp.txt (c.txt is another entry now)' 'd.txt -> d-dsp.txt'; do
      grep -qxF "$line" "$scratch/out" || fail "the undo does not say: $line"
    done
    grep -E -q 'unverified|check it' "$scratch/out" && fail "the undo doubts a rename back: $(cat "$scratch/out")"
    [[ $(cat "$dir/a-dsp.txt") == 'a new a-dsp.txt' && $(cat "$dir/a.txt") == 'a-dsp.txt' ]] ||
      fail "the taken name was replaced"
    [[ $(cat "$dir/c.txt") == 'another c.txt' ]] || fail "the replacement was renamed"
    [[ $(cat "$dir/d-dsp.txt") == 'd-dsp.txt' && ! -e $dir/d.txt ]] || fail "d.txt was not restored"
    # A second undo tries again what is left: once the name is free, it goes.
    mv "$dir/a-dsp.txt" "$dir/a-other.txt"
    echo y | "$here" --undo "$dir" >"$scratch/out" 2>&1
    status=$?
    ((status == 3)) || fail "the second undo, b-dsp.txt and c-dsp.txt still refused, ended with $status, not 3"
    grep -qxF 'a.txt -> a-dsp.txt' "$scratch/out" || fail "the second undo does not restore a.txt: $(cat "$scratch/out")"
    grep -qF 'd.txt' "$scratch/out" && fail "the second undo restores d.txt again"
    [[ $(cat "$dir/a-dsp.txt") == 'a-dsp.txt' ]] || fail "a-dsp.txt is not back"
    ;;

  bad-input)
    make_file x-dsp.txt
    unrenamed=x-dsp.txt
    # Each: one line on standard error, status 2, nothing renamed.
    expect_error() {
      local what=$1
      shift
      "$@" >"$scratch/out" 2>"$scratch/err" </dev/null
      local status=$?
      ((status == 2)) || fail "$what: status $status, not 2"
      [[ $(wc -l <"$scratch/err") == 1 ]] || fail "$what: not one line: $(cat "$scratch/err")"
      [[ -e $dir/$unrenamed ]] || fail "$what: $unrenamed was renamed"
      grep -q "${expected_text:-.}" "$scratch/err" || fail "$what: says $(cat "$scratch/err")"
    }
    expected_text='cannot open' expect_error "a missing folder" "$here" --yes "$scratch/missing"
    mkdir "$scratch/deleted" && cd "$scratch/deleted" && rmdir "$scratch/deleted"
    expected_text='cannot find the path of the working directory' \
      expect_error "a working directory deleted" "$here" --yes
    cd "$scratch" || exit 1
    touch "$scratch/not-a-folder"
    expected_text='not-a-folder is not a folder' XDG_STATE_HOME=$scratch/not-a-folder \
      expect_error "an unwritable state folder" env XDG_STATE_HOME="$scratch/not-a-folder" "$here" --yes "$dir"
    if [[ $(id -u) != 0 ]]; then
      mkdir -p "$scratch/locked" && chmod 500 "$scratch/locked"
      expected_text='state folder' expect_error "a read-only state folder" \
        env XDG_STATE_HOME="$scratch/locked" "$here" --yes "$dir"
    fi
    # End of input at the question answers no.
    "$here" "$dir" </dev/null >"$scratch/out" 2>&1
    status=$?
    ((status == 1)) || fail "the end of input: status $status, not 1"
    [[ -e $dir/x-dsp.txt ]] || fail "the end of input: x-dsp.txt was renamed"
    # Nor does it, or a run with nothing to do, leave a state folder behind.
    [[ -e $XDG_STATE_HOME ]] && fail "answering no left $(find "$XDG_STATE_HOME")"
    "$here" --undo --yes "$dir" >"$scratch/out"
    [[ $(cat "$scratch/out") == "Nothing to undo in $dir." ]] || fail "the undo of no pass says $(cat "$scratch/out")"
    "$here" --history "$dir" >/dev/null
    [[ -e $XDG_STATE_HOME ]] && fail "an undo or --history with nothing to do left $(find "$XDG_STATE_HOME")"
    # Records it cannot read are refused and left as they are.
    "$here" --yes "$dir" >/dev/null || fail "the pass failed"
    make_file y-dsp.txt
    # A busy folder: another holds its lock.
    lock=$(find "$XDG_STATE_HOME/nametidy" -name lock)
    unrenamed=y-dsp.txt expected_text='busy' expect_error "a busy folder" flock "$lock" "$here" --yes "$dir"
    "$here" --yes "$dir" >/dev/null || fail "the second pass failed"
    record=$(last_record)
    unrenamed=y.txt
    cp "$record" "$scratch/good"
    printf '\x04' | dd of="$record" bs=1 seek=8 conv=notrunc status=none
    cp "$record" "$scratch/newer"
    expected_text='newer' expect_error "a newer record" "$here" --undo --yes "$dir"
    cmp -s "$record" "$scratch/newer" || fail "the newer record was changed"
    [[ -e $dir/y.txt ]] || fail "a newer record: y.txt was renamed back"
    cp "$scratch/good" "$record"
    printf 'Z' | dd of="$record" bs=1 seek=30 conv=notrunc status=none
    cp "$record" "$scratch/corrupt"
    expected_text='corrupt' expect_error "a corrupt record" "$here" --undo --yes "$dir"
    cmp -s "$record" "$scratch/corrupt" || fail "the corrupt record was changed"
    [[ -e $dir/y.txt ]] || fail "a corrupt record: y.txt was renamed back"
    expected_text='corrupt' expect_error "a corrupt record in the history" "$here" --history "$dir"
    # A folder whose path is too long for the record: refused, not cut.
    deep=$scratch
    for ((i = 0; i < 11; ++i)); do deep+=/$(printf 'd%.0s' {1..200}); done
    mkdir -p "$deep" && printf x >"$deep/x-dsp.txt"
    dir=$deep unrenamed=x-dsp.txt expected_text='too long for the record' \
      expect_error "a path too long for the record" "$here" --yes "$deep"
    ;;

  unverified)
    # On a file system whose inode numbers do not last (exFAT, FAT, FUSE),
    # where the matrix runs this case: said before the question and the undo.
    for name in a-dsp.txt b-dsp.txt; do make_file "$name"; done
    names >"$scratch/before"
    echo y | "$here" "$dir" >"$scratch/out" 2>&1 || fail "the pass failed: $(cat "$scratch/out")"
    grep -q 'unverified' "$scratch/out" || fail "the pass does not say the undo will be unverified"
    echo y | "$here" --undo "$dir" >"$scratch/out" 2>&1 || fail "the undo failed: $(cat "$scratch/out")"
    grep -qxF 'a.txt -> a-dsp.txt (unverified)' "$scratch/out" || fail "the undo does not say unverified: $(cat "$scratch/out")"
    [[ $(names) == "$(cat "$scratch/before")" ]] || fail "the undo did not restore every first name"
    all_first_names
    ;;

  statuses)
    command -v strace >/dev/null && strace -o /dev/null true 2>/dev/null ||
      { echo "SKIPPED: here statuses: strace may not trace here"; exit 77; }
    # Runs nametidy-here with the arguments given on no input, and checks
    # that it ended with status $1 (what the row is in $2).
    expect_status() {
      local want=$1 what=$2
      shift 2
      "$@" </dev/null >"$scratch/out" 2>"$scratch/err"
      local status=$?
      ((status == want)) || fail "$what: status $status, not $want: $(cat "$scratch/out" "$scratch/err")"
    }
    # Every row in a folder of its own.
    fresh() {
      rm -rf "$dir" && mkdir "$dir"
      for name in "$@"; do make_file "$name"; done
    }
    # Renames from the second on fail, as a disk's error would make them.
    fail_from_second=(strace -f -qq -o /dev/null -e trace=renameat2 -e inject=renameat2:error=EIO:when=2+
      "${untraced_leaks[@]}")
    expect_status 0 "the help" "$here" --help
    fresh a-dsp.txt b-dsp.txt
    expect_status 0 "a pass that renamed all" "$here" --yes "$dir"
    expect_status 0 "an undo that restored all" "$here" --undo --yes "$dir"
    fresh a-dsp.txt a.txt b-dsp.txt
    expect_status 0 "a pass that kept an entry whose name is taken" "$here" --yes "$dir"
    fresh clean.txt
    expect_status 0 "a pass with nothing to do" "$here" --yes "$dir"
    expect_status 0 "an undo with nothing to undo" "$here" --undo --yes "$dir"
    fresh a-dsp.txt b-dsp.txt c-dsp.txt
    expect_status 3 "a pass whose renames failed in part" "${fail_from_second[@]}" "$here" --yes "$dir"
    grep -q '^kept: .* (Input/output error)$' "$scratch/out" || fail "the failed renames are not named: $(cat "$scratch/out")"
    fresh a-dsp.txt b-dsp.txt c-dsp.txt
    "$here" --yes "$dir" >/dev/null || fail "the pass before the undo in part failed"
    expect_status 3 "an undo whose renames back failed in part" "${fail_from_second[@]}" "$here" --undo --yes "$dir"
    expect_status 0 "the undo of what was left" "$here" --undo --yes "$dir"
    [[ $(names) == $'a-dsp.txt\nb-dsp.txt\nc-dsp.txt' ]] || fail "the undos did not restore every name: $(names)"
    # An undo that put nothing back leaves the record as it found it.
    fresh a-dsp.txt b-dsp.txt
    touch "$scratch/mark" && sleep 0.01
    "$here" --yes "$dir" >/dev/null || fail "the pass before the failed undo failed"
    record=$(find "$XDG_STATE_HOME/nametidy" -name '*.pass' -newer "$scratch/mark")
    [[ -f $record ]] || fail "cannot find the record of the pass before the failed undo: $record"
    cp "$record" "$scratch/before-undo"
    expect_status 2 "an undo whose every rename back failed" strace -f -qq -o /dev/null \
      -e trace=renameat2 -e inject=renameat2:error=EIO "${untraced_leaks[@]}" "$here" --undo --yes "$dir"
    cmp -s "$record" "$scratch/before-undo" || fail "an undo that restored nothing changed its record"
    fresh a-dsp.txt
    "$here" --yes "$dir" >/dev/null || fail "the pass before the refused undo failed"
    make_file a-dsp.txt
    expect_status 2 "an undo with nothing it can restore" "$here" --undo --yes "$dir"
    grep -qxF 'Nothing can be restored.' "$scratch/out" || fail "the refused undo says $(cat "$scratch/out")"
    if [[ $(id -u) == 0 ]] && mkdir "$scratch/ro" && mount --bind "$dir" "$scratch/ro" 2>/dev/null; then
      rm -f "$dir"/*
      make_file b-dsp.txt
      mount -o remount,ro,bind "$scratch/ro" || fail "cannot make the bind mount read-only"
      expect_status 2 "a pass whose every rename failed (a read-only mount)" "$here" --yes "$scratch/ro"
      grep -qF "is not writable: every rename listed would fail" "$scratch/out" ||
        fail "no warning before the question on a read-only mount: $(cat "$scratch/out")"
      grep -q 'puts the names back' "$scratch/out" && fail "a pass that renamed nothing promises the undo"
      umount "$scratch/ro"
    else
      echo "SKIPPED: here statuses: a read-only bind mount needs root"
      exit 77
    fi
    ;;

  lost)
    command -v strace >/dev/null && strace -o /dev/null true 2>/dev/null ||
      { echo "SKIPPED: here lost: strace may not trace here"; exit 77; }
    for how in deleted cut; do
      rm -rf "$dir" && mkdir "$dir"
      for ((i = 0; i < 200; ++i)); do make_file "Track_$i-dsp.mp3"; done
      # Each rename takes 10 ms: the record is lost while the pass runs.
      strace -f -qq -o /dev/null -e trace=renameat2 -e inject=renameat2:delay_exit=10000 \
        "${untraced_leaks[@]}" "$here" --yes "$dir" >"$scratch/out" 2>"$scratch/err" &
      tracer=$!
      for ((i = 0; i < 400; ++i)); do
        record=$(last_record 2>/dev/null)
        [[ -n $record ]] && (($("$dump" "$record" | grep -c '^D') >= 5)) && break
        sleep 0.02
      done
      if [[ $how == deleted ]]; then rm -f "$record"; else : >"$record"; fi
      wait "$tracer"
      status=$?
      ((status == 2)) || fail "a record $how during the pass: status $status, not 2"
      grep -q "^nametidy-here: the record of this pass was lost: .* renamed, which no undo can put back$" "$scratch/err" ||
        fail "a record $how during the pass: says $(cat "$scratch/out" "$scratch/err")"
      grep -q 'puts the names back' "$scratch/out" && fail "a record $how during the pass: the undo is promised"
    done
    # A stray record of a high number: the next is numbered after it, and
    # listed and undone.
    rm -rf "$dir" && mkdir "$dir"
    make_file a-dsp.txt
    folder_records=$XDG_STATE_HOME/nametidy/$(printf '%x-%x' "$(stat -c %d "$dir")" "$(stat -c %i "$dir")")
    rm -rf "$folder_records"
    (umask 077 && mkdir -p "$folder_records" && : >"$folder_records/999999.pass")
    "$here" --yes "$dir" >"$scratch/out" || fail "the pass after a stray 999999.pass failed"
    grep -qF "Recorded in $folder_records/1000000.pass" "$scratch/out" || fail "not recorded after 999999: $(cat "$scratch/out")"
    "$here" --history "$dir" | grep -q 'a-dsp.txt -> a.txt' || fail "--history does not list the pass after 999999.pass"
    "$here" --undo --yes "$dir" >/dev/null && [[ -e $dir/a-dsp.txt ]] || fail "the pass after 999999.pass is not undone"
    ;;

  undo-cut)
    command -v strace >/dev/null && strace -o /dev/null true 2>/dev/null ||
      { echo "SKIPPED: here undo-cut: strace may not trace here"; exit 77; }
    for ((i = 0; i < 100; ++i)); do make_file "Track_$i-dsp.mp3"; done
    names >"$scratch/before"
    # Killed just after its tenth rename back (which then waits two
    # seconds), before its record; and killed as it asks for its fifth.
    for cut in after before; do
      rm -rf "$XDG_STATE_HOME/nametidy"  # --history then lists this round's pass alone
      "$here" --yes "$dir" >/dev/null || fail "the pass failed"
      if [[ $cut == after ]]; then
        strace -f -qq -o /dev/null -e trace=renameat2 -e inject=renameat2:delay_exit=2000000:when=10 \
          "$here" --undo --yes "$dir" >/dev/null 2>&1 &
        tracer=$!
        for ((i = 0; i < 400; ++i)); do
          (($(names | grep -c -- '-dsp\.mp3$') >= 10)) && break
          sleep 0.01
        done
        kill -KILL "$(pgrep -P "$tracer" -x nametidy-here)"
        { wait "$tracer"; } 2>/dev/null
        want=10
      else
        { strace -f -qq -o /dev/null -e trace=renameat2 -e inject=renameat2:signal=KILL:when=5 \
          "$here" --undo --yes "$dir" >/dev/null 2>&1; } 2>/dev/null
        want=4
      fi
      back=$(names | grep -c -- '-dsp\.mp3$')
      ((back == want)) || fail "killed $cut a rename back: $back of 100 back, not $want"
      "$here" --history "$dir" >"$scratch/history" || fail "--history after the cut undo failed"
      undone=$(grep -c ' (undone)$' "$scratch/history")
      ((undone == back)) || fail "killed $cut: --history says $undone undone, where $back are back"
      "$here" --undo --yes "$dir" >"$scratch/out" 2>&1 || fail "the undo after the cut one failed: $(cat "$scratch/out")"
      grep -q 'is gone' "$scratch/out" && fail "killed $cut: the next undo says an entry is gone: $(cat "$scratch/out")"
      grep -q "^The last undo was cut short ${cut/after/just after} it renamed " "$scratch/out" ||
        fail "killed $cut: the cut undo is not told: $(head -n 3 "$scratch/out")"
      [[ $(names) == "$(cat "$scratch/before")" ]] || fail "killed $cut: not every first name is back"
      all_first_names
      "$here" --history "$dir" | tail -n +2 | grep -v '(undone)$' | grep -qv ', undone$' &&
        fail "killed $cut: --history does not say every rename was undone"
    done
    # A full disk under the state folder stops the undo before it renames.
    if [[ $(id -u) != 0 ]]; then
      echo "SKIPPED: here undo-cut: a full disk needs a mount, and root"
      exit 77
    fi
    # Its entries need more room than the last block of the record has.
    for ((i = 100; i < 1000; ++i)); do make_file "Track_$i-dsp.mp3"; done
    "$here" --yes "$dir" >/dev/null || fail "the pass before the full disk failed"
    mkdir "$scratch/small" && mount -t tmpfs -o size=1M nametidy-full "$scratch/small" ||
      { fail "cannot mount a small tmpfs"; exit 1; }
    cp -a "$XDG_STATE_HOME" "$scratch/small/state"
    chmod 700 "$scratch/small"
    dd if=/dev/zero of="$scratch/small/filler" bs=4k 2>/dev/null
    after=$(names)
    XDG_STATE_HOME=$scratch/small/state "$here" --undo --yes "$dir" >"$scratch/out" 2>"$scratch/err"
    status=$?
    umount "$scratch/small"
    ((status == 2)) || fail "the undo on a full disk: status $status, not 2: $(cat "$scratch/err")"
    grep -q 'no room for the undo' "$scratch/err" || fail "the undo on a full disk says $(cat "$scratch/err")"
    [[ $(names) == "$after" ]] || fail "the undo on a full disk renamed entries"
    ;;

  held)
    # The records kept in a folder of the folder tidied, directly and a
    # level down: that folder keeps its name, and the undo finds them.
    for state in app_state my_data/state; do
      rm -rf "$dir" && mkdir "$dir"
      make_file a-dsp.txt
      held=${state%%/*}
      XDG_STATE_HOME=$dir/$state "$here" --yes "$dir" >"$scratch/out" 2>&1 || fail "$state: the pass failed: $(cat "$scratch/out")"
      grep -qxF "kept: $held (holds nametidy-here's records)" "$scratch/out" ||
        fail "$state: the preview does not keep $held: $(cat "$scratch/out")"
      [[ -d $dir/$held && -e $dir/a.txt ]] || fail "$state: the pass left $(names)"
      XDG_STATE_HOME=$dir/$state "$here" --undo --yes "$dir" >"$scratch/out" 2>&1 ||
        fail "$state: the undo failed: $(cat "$scratch/out")"
      [[ -e $dir/a-dsp.txt ]] || fail "$state: the undo did not find the record: $(cat "$scratch/out")"
    done
    # Through a link of the folder to another of its folders: both are kept.
    rm -rf "$dir" && mkdir "$dir" "$dir/dot_local"
    make_file a-dsp.txt
    ln -s dot_local "$dir/st_link"
    XDG_STATE_HOME=$dir/st_link/state "$here" --yes "$dir" >"$scratch/out" 2>&1 || fail "the pass through a link failed: $(cat "$scratch/out")"
    for held in dot_local st_link; do
      grep -qxF "kept: $held (holds nametidy-here's records)" "$scratch/out" ||
        fail "the preview does not keep $held: $(cat "$scratch/out")"
    done
    [[ -d $dir/dot_local && -L $dir/st_link && -e $dir/a.txt ]] || fail "the pass through a link left $(names)"
    ;;

  records)
    for name in there gone replaced moved; do
      mkdir "$scratch/$name" && printf x >"$scratch/$name/a-dsp.txt"
      "$here" --yes "$scratch/$name" >/dev/null || fail "the pass in $name failed"
    done
    rm -rf "$scratch/gone" "$scratch/replaced"
    mkdir "$scratch/replaced"
    # Moved to another file system and back: a copy, of another identity.
    cp -a "$scratch/moved" "$scratch/moved.copy" && rm -rf "$scratch/moved" && mv "$scratch/moved.copy" "$scratch/moved"
    "$here" --history --all >"$scratch/out" 2>&1 || fail "--history --all failed: $(cat "$scratch/out")"
    for line in "$scratch/there  1 pass  (that folder is there)" "$scratch/gone  1 pass  (no folder is there now)" \
        "$scratch/replaced  1 pass  (another folder is there now)" "$scratch/moved  1 pass  (another folder is there now)"; do
      grep -qF "$line  $XDG_STATE_HOME/nametidy/" "$scratch/out" || fail "--history --all does not say: $line: $(cat "$scratch/out")"
    done
    for mode in --history --undo; do
      "$here" "$mode" "$scratch/moved" </dev/null >"$scratch/out" 2>&1
      grep -q '^A pass was recorded at this path for a folder of another identity' "$scratch/out" ||
        fail "$mode does not tell of the record made at the path: $(cat "$scratch/out")"
    done
    # --forget asks first, and forgets the folder's records alone.
    "$here" --forget "$scratch/there" </dev/null >"$scratch/out" 2>&1
    status=$?
    ((status == 1)) || fail "--forget answered no: status $status"
    grep -qF 'Forget 1 pass?' "$scratch/out" || fail "--forget asks $(cat "$scratch/out")"
    "$here" --history "$scratch/there" | grep -q '1 renamed' || fail "--forget answered no forgot the pass"
    "$here" --forget --yes "$scratch/there" >"$scratch/out" 2>&1 || fail "--forget failed: $(cat "$scratch/out")"
    grep -qxF '1 forgotten.' "$scratch/out" || fail "--forget says $(cat "$scratch/out")"
    "$here" --history "$scratch/there" | grep -q '^No pass of nametidy-here is recorded' || fail "--forget left the pass"
    [[ $("$here" --history --all | grep -c ' pass  (') == 3 ]] || fail "--forget forgot another folder's records"
    [[ -e $scratch/there/a.txt ]] || fail "--forget renamed an entry"
    ;;

  tree)
    tidy='nametidy-here -r ~/Music' undo='nametidy-here --undo -r ~/Music'
    for recipe in "$tidy" "$undo"; do
      grep -qxF "    $recipe" "$SOURCE_DIR/README.md" || fail "README.md lacks: $recipe"
      MANWIDTH=200 man -E UTF-8 -l "$build/doc/nametidy-here.1" 2>/dev/null | grep -qF -- "$recipe" ||
        fail "nametidy-here(1) lacks: $recipe"
    done
    # Run as written from a home folder that holds the library, each
    # question answered on standard input.
    home="$scratch/home" lib="$scratch/home/Music"
    mkdir -p "$lib/Live_Set-dsp.2004/CD_1-ego.disc" "$lib/.git"
    for file in Cover_Art-dsp.jpg Live_Set-dsp.2004/Booklet-dsp.pdf \
        Live_Set-dsp.2004/CD_1-ego.disc/01_Intro-dsp.mp3 .git/HEAD_z-dsp.txt; do
      printf '%s' "$file" >"$lib/$file"
    done
    before=$(cd "$lib" && find . | LC_ALL=C sort)
    export PATH="$build:$PATH"
    (cd "$home" && echo y | HOME="$home" bash -c "$tidy") >/dev/null || fail "the tidy recipe failed"
    after=$(cd "$lib" && find . | LC_ALL=C sort)
    [[ $after == *'./Live Set.2004/CD 1.disc/01 Intro.mp3'* && $after == *'./.git/HEAD_z-dsp.txt'* ]] ||
      fail "the tidy recipe left $after"
    (cd "$home" && echo y | HOME="$home" bash -c "$undo") >/dev/null || fail "the undo recipe failed"
    [[ $(cd "$lib" && find . | LC_ALL=C sort) == "$before" ]] || fail "the undo recipe left
$(cd "$lib" && find . | LC_ALL=C sort)"
    ;;

  *)
    echo "here_posix_test.sh: no case $case" >&2
    exit 2
    ;;
esac

if ((failures)); then
  echo "here $case: $failures failures" >&2
  exit 1
fi
echo "here $case: fine"
