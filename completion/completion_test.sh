#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Tests the bash completion of the programs: what each offers after what
# has been typed, in a folder with a subfolder and a file.
#   completion_test.sh COMPLETION_DIR
set -u
source "$1/nametidy"
source "$1/nametidy-preview"
source "$1/nametidy-here"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/Music" "$scratch/Misc"
touch "$scratch/Mixtape.mp3"
cd "$scratch" || exit 1
failures=0

# expect FUNCTION 'WANTED REPLIES' WORD...: COMP_WORDS are the words, the
# last of them being completed.
expect() {
  local function=$1 wanted=$2
  shift 2
  COMP_WORDS=("$@")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  "$function"
  # In any order: directories come as the folder lists them.
  local got
  got=$(printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort | xargs)
  wanted=$(printf '%s\n' $wanted | LC_ALL=C sort | xargs)
  if [[ $got != "$wanted" ]]; then
    echo "completing '$*': got '$got', wanted '$wanted'" >&2
    failures=$((failures + 1))
  fi
}

expect _nametidy '--help --version' nametidy ''
expect _nametidy '--version' nametidy --v
expect _nametidy '' nametidy Mu
expect _nametidy '' nametidy --help ''
expect _nametidy_preview '--recursive --null --check --quiet --color= --help --version' nametidy-preview -
expect _nametidy_preview '--recursive' nametidy-preview --r
expect _nametidy_preview 'Misc Music' nametidy-preview -r M
expect _nametidy_preview '--check --color=' nametidy-preview --c
expect _nametidy_preview 'auto always never' nametidy-preview --color = ''
expect _nametidy_preview 'always' nametidy-preview --color = al
expect _nametidy_preview '--color=never' nametidy-preview --color=n
expect _nametidy_preview 'Misc Music' nametidy-preview --null M
expect _nametidy_preview 'Music' nametidy-preview Misc Mu
expect _nametidy_here '--yes --recursive --quiet --preview --undo --history --all --forget --help --version' nametidy-here -
expect _nametidy_here '--undo' nametidy-here --u
expect _nametidy_here '--forget' nametidy-here --f
expect _nametidy_here '--all' nametidy-here --history --a
expect _nametidy_here 'Misc Music' nametidy-here --undo M

if ((failures)); then
  echo "$failures completions wrong" >&2
  exit 1
fi
echo "completion: every case as wanted"
