#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# nametidy-here takes a record as input, and a state folder only where it
# is the user's own, in real folders under BASE: records planted with
# record_craft, and another user acted by nobody (through setpriv).
#   here_trust_test.sh BUILD_DIR BASE CASE
# CASE is one of:
#   crafted  after a real pass, a record planted after its own, each with
#            one name that no pass writes (a path, NUL, ., .., empty, too
#            long, not the cleaning of the old name, through a link), or
#            larger than its pass can have written: --undo and --history
#            refuse it, leave it as it is and rename nothing in the folder
#            or beside it; a record of a pass that could have been is undone
#   shared   as root, a state folder where nobody can change what it is:
#            refused before anything is written there, and no run hangs; a
#            folder of root's under a sticky one is used; what nametidy-here
#            makes is 0700, its record 0600
# Every run is stopped after 20 seconds, which is a fault.
# Exit status 0 fine, 1 a fault, 77 the case cannot run here (SKIPPED).
set -u
build=$(cd "$1" && pwd) base=$2 case=$3
here=$build/nametidy-here
craft=$build/record_craft
dump=$build/record_dump
failures=0
fail() {
  echo "here trust $case: $*" >&2
  failures=$((failures + 1))
}

scratch=$(mktemp -d -p "$base" here-trust.XXXXXX) || exit 1
trap '[[ -n ${KEEP:-} ]] || rm -rf "$scratch"' EXIT
n=0  # rows so far, each in a folder of its own

# Runs nametidy-here with the arguments given, on no input: its status in
# `status`, what it says in $scratch/out and $scratch/err.
run() {
  timeout -k 5 20 "$here" "$@" </dev/null >"$scratch/out" 2>"$scratch/err"
  status=$?
  if ((status == 124 || status == 137)); then fail "nametidy-here $* hung"; fi
}

# The run before was refused: status 2, one line on standard error, which
# names `$2` (as a whole, not a folder of it) and, if given, says `$3`.
expect_refusal() {
  local what=$1 path=$2 text=${3:-} said
  said=$(cat "$scratch/err")
  ((status == 2)) || { fail "$what: status $status, not 2 ($said)"; return; }
  [[ $(wc -l <"$scratch/err") == 1 ]] || fail "$what: not one line on standard error: $said"
  [[ $said == *"$path"[!/]* || $said == *"$path" ]] || fail "$what: does not name $path: $said"
  [[ -z $text || $said == *"$text"* ]] || fail "$what: does not say '$text': $said"
}

# Every entry under the folders given, with its kind, owner, mode, inode,
# size, time and link; and what each file holds.
tree_state() {
  find "$@" -printf '%p\t%y\t%u\t%m\t%i\t%s\t%T@\t%l\n' | LC_ALL=C sort
  find "$@" -type f -print0 | LC_ALL=C sort -z | xargs -0r md5sum
}

# tree_state of the folders in `watched`, if any.
watched_state() { ((${#watched[@]} == 0)) || tree_state "${watched[@]}"; }

# Makes the folders given, and those above them, mode 0700.
make_private() { (umask 077 && mkdir -p "$@"); }

# The key under which the records of folder $1 are kept.
key_of() {
  local device inode
  read -r device inode < <(stat -c '%d %i' "$1")
  printf '%x-%x' "$device" "$inode"
}

case $case in
  crafted)
    # With -dsp.txt a name of 256 bytes; with .txt its cleaning, of 252.
    long=$(printf 'a%.0s' {1..248})
    # Each row: what it is, the old name, the new name, and the entry whose
    # identity is the rename's outcome (none: the record ends before it).
    # Each has one fault only, and names the entry that an undo which took
    # the names on trust would rename: @ is the path of the row's folder,
    # which holds the folder tidied and outside/ beside it.
    rows=(
      'a path up|../outside/v-dsp.txt|../outside/v.txt|../outside/v.txt'
      'an absolute path|@/outside/a-dsp.txt|@/outside/a.txt|@/outside/a.txt'
      'a path down|inner/b-dsp.txt|inner/b.txt|inner/b.txt'
      'a NUL|a-dsp.txt\x00.x|a.txt\x00.x|a.txt\x00.x'
      '.|-dsp.|.|.'
      '..|.-dsp.|..|..'
      'an empty name|||'
      "a name of 256 bytes|$long-dsp.txt|$long.txt|$long.txt"
      'a name the cleaning does not make|a-dsp.txt|b.txt|b.txt'
      'a link to a folder outside, cut before the outcome|sub/x-dsp.txt|sub/x.txt|'
      'more undos than its pass can have had|x-dsp.txt|x.txt|x.txt'
      'sparse, of 3 GB|x-dsp.txt|x.txt|x.txt'
      'a pass that could have been|x-dsp.txt|x.txt|x.txt'
      'a pass that could have been, of version 1|x-dsp.txt|x.txt|x.txt'
    )
    for row in "${rows[@]}"; do
      IFS='|' read -r what old new outcome <<<"$row"
      top=$scratch/row$((++n))
      dir=$top/folder outside=$top/outside
      export XDG_STATE_HOME=$top/state
      mkdir -p "$dir/inner" "$outside"
      for file in first-dsp.txt a.txt b.txt x.txt inner/b.txt "$long.txt" ../outside/v.txt \
          ../outside/a.txt ../outside/x.txt; do
        printf '%s' "$file" >"$dir/$file"
      done
      ln -s ../outside "$dir/sub"
      run --yes "$dir"
      if ((status != 0)) || [[ ! -e $dir/first.txt ]]; then
        fail "$what: the real pass failed: $(cat "$scratch/err")"
        continue
      fi
      real=$(cd "$top" && pwd -P)
      old=${old//@/$real} new=${new//@/$real} outcome=${outcome//@/$real}
      record=$(dirname "$(find "$XDG_STATE_HOME/nametidy" -name 000001.pass)")/000002.pass
      options=()
      [[ $what == more* || $what == sparse* ]] && options=(--listed 1)
      [[ $what == *'version 1' ]] && options=(--version 1)
      {
        printf 'I\t%s\t%s\n' "$old" "$new"
        [[ -n $outcome ]] && printf 'D\t%s\nE\n' "$outcome"
        [[ $what == more* ]] && printf 'B\n'
      } | "$craft" "$record" --folder "$dir" "${options[@]}" >"$scratch/offsets" ||
        { fail "$what: record_craft failed"; continue; }
      at=$(awk -F'\t' '$1 == "I" { print $2 }' "$scratch/offsets")
      expected="is corrupt at byte $at; it is left as it is"
      case $what in
        more*)
          # Whole entries past what an undo of one entry listed can write:
          # the one undo's beginning, 2^22 times in all (64 MB).
          tail -c 15 "$record" >"$scratch/entry"
          for ((i = 0; i < 22; ++i)); do
            cat "$scratch/entry" "$scratch/entry" >"$scratch/entries"
            mv "$scratch/entries" "$scratch/entry"
          done
          cat "$scratch/entry" >>"$record"
          rm "$scratch/entry"
          expected='larger than'
          ;;
        sparse*)
          # A pass cut short, with zeros for the rest of 3 GB.
          truncate -s 3G "$record"
          expected='larger than'
          ;;
      esac

      if [[ $what == 'a pass that could have been'* ]]; then
        run --undo --yes "$dir"
        ((status == 0)) || fail "$what: the undo ended with $status: $(cat "$scratch/err")"
        [[ $(cat "$dir/x-dsp.txt" 2>/dev/null) == x.txt && ! -e $dir/x.txt ]] ||
          fail "$what: x.txt was not renamed back: $(cat "$scratch/out")"
        [[ $("$dump" "$record") == $'DR\tx-dsp.txt\tx.txt\nend' ]] ||
          fail "$what: the record does not say it is undone: $("$dump" "$record")"
        run --history "$dir"
        ((status == 0)) || fail "$what: --history ended with $status: $(cat "$scratch/err")"
        continue
      fi

      # As planted: byte for byte, or for the sparse one its first MiB, its
      # size and time and the blocks it takes (a write past that takes one).
      head -c 1M "$record" >"$scratch/planted"
      [[ $what == sparse* ]] || cp "$record" "$scratch/planted"
      stamp=$(stat -c '%s %b %y' "$record")
      before=$(tree_state "$dir" "$outside")
      if [[ $what == sparse* ]] && strace -o /dev/null true 2>/dev/null; then
        # Refused from its first entry and its size, not once read.
        timeout -k 5 20 strace -f -qq -o "$scratch/trace" -e trace=read,pread64,readv \
          "$here" --history "$dir" </dev/null >/dev/null 2>&1
        traced=$?
        if ((traced == 124 || traced == 137)); then fail "$what: --history hung under strace"; fi
        read_bytes=$(awk '$NF ~ /^[0-9]+$/ { sum += $NF } END { printf "%.0f\n", sum }' \
          "$scratch/trace")
        ((read_bytes < 1 << 26)) || fail "$what: $read_bytes bytes read before the refusal"
      fi
      run --undo --yes "$dir"
      expect_refusal "$what: the undo" "$record" "$expected"
      run --history "$dir"
      expect_refusal "$what: --history" "$record" "$expected"
      [[ $(stat -c '%s %b %y' "$record") == "$stamp" ]] &&
        cmp -s -n 1M "$record" "$scratch/planted" &&
        { [[ $what == sparse* ]] || cmp -s "$record" "$scratch/planted"; } ||
        fail "$what: the record was changed"
      after=$(tree_state "$dir" "$outside")
      [[ $after == "$before" ]] || fail "$what: entries changed:
$(diff <(echo "$before") <(echo "$after"))"
      rm -f "$scratch/planted" "$record"
    done
    ;;

  shared)
    if [[ $(id -u) != 0 ]]; then
      echo "SKIPPED: here trust shared: needs root, to act another user"
      exit 77
    fi
    id nobody >/dev/null 2>&1 && getent group nogroup >/dev/null ||
      { echo "SKIPPED: here trust shared: no user nobody or group nogroup"; exit 77; }
    as_nobody() { setpriv --reuid=nobody --regid=nogroup --clear-groups -- "$@"; }
    as_nobody true || { echo "SKIPPED: here trust shared: setpriv cannot act nobody"; exit 77; }
    chmod 755 "$scratch"
    # Each row: its name, and the runs it makes (tidy, undo, history). Its
    # setup below sets `state` (XDG_STATE_HOME), `offending` (the path to
    # be named) and `watched` (the folders in which nothing may change),
    # and `planted`, a record that must stay as it is.
    rows=(
      'nametidy a link of nobody to a folder of root|tidy undo history'
      'a link of nobody above XDG_STATE_HOME|tidy undo history'
      'nametidy a folder of nobody|tidy undo history'
      'the key a folder of nobody|tidy undo history'
      'a record of nobody|undo history'
      'a group-writable folder above|tidy undo history'
      'a fifo for a record|history undo'
      'a folder of root under a sticky one|tidy undo history'
    )
    for row in "${rows[@]}"; do
      IFS='|' read -r what runs <<<"$row"
      top=$scratch/row$((++n))
      dir=$top/folder
      mkdir -p "$dir" && chmod 755 "$top"
      printf 'a-dsp.txt' >"$dir/a-dsp.txt"
      printf 'x-dsp.txt' >"$dir/x.txt"
      key=$(key_of "$dir")
      planted=''
      case $what in
        'nametidy a link of nobody to a folder of root')
          mkdir -m 1777 "$top/shared" && mkdir -m 700 "$top/root"
          as_nobody ln -s "$top/root" "$top/shared/nametidy"
          state=$top/shared offending=$top/shared/nametidy watched=("$top/shared" "$top/root")
          ;;
        'a link of nobody above XDG_STATE_HOME')
          mkdir -m 1777 "$top/shared" && mkdir -m 700 "$top/root" "$top/root/state"
          as_nobody ln -s "$top/root" "$top/shared/link"
          state=$top/shared/link/state offending=$top/shared/link
          watched=("$top/shared" "$top/root")
          ;;
        'nametidy a folder of nobody')
          mkdir -m 1777 "$top/shared"
          as_nobody mkdir -m 700 "$top/shared/nametidy"
          state=$top/shared offending=$top/shared/nametidy watched=("$top/shared")
          ;;
        'the key a folder of nobody')
          make_private "$top/state/nametidy/$key"
          chown nobody:nogroup "$top/state/nametidy/$key"
          state=$top/state offending=$top/state/nametidy/$key watched=("$top/state/nametidy/$key")
          ;;
        'a record of nobody')
          make_private "$top/state/nametidy/$key"
          planted=$top/state/nametidy/$key/000001.pass
          printf 'I\tx-dsp.txt\tx.txt\nD\tx.txt\nE\n' |
            "$craft" "$planted" --folder "$dir" >/dev/null || fail "$what: record_craft failed"
          chown nobody:nogroup "$planted"
          state=$top/state offending=$planted watched=()
          ;;
        'a group-writable folder above')
          mkdir -m 770 "$top/group" && chgrp nogroup "$top/group" && mkdir -m 700 "$top/group/state"
          state=$top/group/state offending=$top/group watched=("$top/group")
          ;;
        'a fifo for a record')
          make_private "$top/state/nametidy/$key"
          mkfifo -m 600 "$top/state/nametidy/$key/000001.pass"
          state=$top/state offending=$top/state/nametidy/$key/000001.pass watched=()
          ;;
        'a folder of root under a sticky one')
          mkdir -m 1777 "$top/sticky" && mkdir -m 700 "$top/sticky/state"
          state=$top/sticky/state offending='' watched=()
          ;;
      esac
      export XDG_STATE_HOME=$state
      [[ -n $planted ]] && cp "$planted" "$scratch/planted"
      for mode in $runs; do
        case $mode in
          tidy) arguments=(--yes "$dir") ;;
          undo) arguments=(--undo --yes "$dir") ;;
          history) arguments=(--history "$dir") ;;
        esac
        before=$(watched_state)
        run "${arguments[@]}"
        if [[ -z $offending ]]; then
          ((status == 0)) || fail "$what: ${arguments[*]} ended with $status: $(cat "$scratch/err")"
          [[ $mode != tidy || -e $dir/a.txt ]] || fail "$what: the pass did not rename a-dsp.txt"
          continue
        fi
        expect_refusal "$what: ${arguments[*]}" "$offending"
        [[ -e $dir/a-dsp.txt && ! -e $dir/a.txt ]] ||
          fail "$what: ${arguments[*]}: a-dsp.txt was renamed"
        [[ -e $dir/x.txt && ! -e $dir/x-dsp.txt ]] ||
          fail "$what: ${arguments[*]}: x.txt was renamed back"
        after=$(watched_state)
        [[ $after == "$before" ]] || fail "$what: ${arguments[*]} wrote where nobody can change it:
$(diff <(echo "$before") <(echo "$after"))"
        [[ -z $planted ]] || cmp -s "$planted" "$scratch/planted" ||
          fail "$what: ${arguments[*]}: the record was changed"
        [[ $what != 'a fifo for a record' || -p $offending ]] ||
          fail "$what: ${arguments[*]}: the fifo is no longer one"
      done
      if [[ $what == 'a folder of root under a sticky one' ]]; then
        [[ -e $dir/a-dsp.txt && -e $dir/x.txt ]] ||
          fail "$what: the undo did not put a-dsp.txt back"
        [[ $(cat "$scratch/out") == *'a-dsp.txt'* ]] ||
          fail "$what: --history does not list the pass"
      fi
    done

    # What nametidy-here makes is the user's alone, whatever the umask.
    top=$scratch/made dir=$top/folder
    mkdir -p "$dir" && printf 'a-dsp.txt' >"$dir/a-dsp.txt"
    export XDG_STATE_HOME=$top/state
    mask=$(umask)
    umask 000
    run --yes "$dir"
    umask "$mask"
    ((status == 0)) || fail "the pass into a new state folder failed: $(cat "$scratch/err")"
    [[ -e $dir/a.txt ]] || fail "the pass into a new state folder did not rename a-dsp.txt"
    for made in "$top/state" "$top/state/nametidy" "$top/state/nametidy/$(key_of "$dir")"; do
      [[ $(stat -c %a "$made") == 700 ]] || fail "$made is made mode $(stat -c %a "$made"), not 700"
    done
    for made in $(find "$top/state" -name '*.pass') "$top/state/nametidy/$(key_of "$dir")/lock"; do
      [[ $(stat -c %a "$made") == 600 ]] || fail "$made is made mode $(stat -c %a "$made"), not 600"
    done
    ;;

  *)
    echo "here_trust_test.sh: no case $case" >&2
    exit 2
    ;;
esac

if ((failures)); then
  echo "here trust $case: $failures failures" >&2
  exit 1
fi
echo "here trust $case: fine"
