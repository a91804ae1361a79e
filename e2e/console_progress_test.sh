#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# nametidy-here.exe's progress line in a console under Wine: the console on
# a pseudo-terminal (script), whose screen Wine draws as a terminal's. The
# line is drawn from the first rename (nametidy-here-eager.exe), redrawn in
# place with a carriage return, and cleared before the closing line; the
# window of its own then waits for Enter, which is typed.
#   console_progress_test.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
export WINEPREFIX=$build/wineprefix WINEDEBUG=-all
wine=/usr/lib/wine/wine64
command -v script >/dev/null || { echo "SKIPPED: console progress: no script"; exit 77; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/folder"
for ((i = 0; i < 300; ++i)); do : >"$scratch/folder/Track_$i-dsp.mp3"; done
folder="Z:${scratch//\//\\}\\folder"
mkfifo "$scratch/keys"
script -qec "exec $(printf '%q ' "$wine" "$build/nametidy-here-eager.exe" --yes --quiet "$folder")" \
  /dev/null <"$scratch/keys" >"$scratch/screen" 2>&1 &
job=$!
exec 3>"$scratch/keys"
failures=0
fail() {
  echo "console progress: $*" >&2
  failures=$((failures + 1))
}
# Enter, once the window waits for it, and again until it ends: a key
# typed while Wine's console still has the terminal in its cooked mode is
# taken as a line feed, not Enter.
for ((i = 0; i < 600; ++i)); do
  kill -0 "$job" 2>/dev/null || break
  grep -q 'Press Enter' "$scratch/screen" && printf '\r' >&3
  sleep 0.1
done
if kill -0 "$job" 2>/dev/null; then
  fail "nametidy-here-eager.exe did not end within a minute"
  kill "$job"
fi
exec 3>&-
status=0
wait "$job" || status=$?
# The screen without Wine's escape sequences for the cursor.
screen=$(sed 's/\x1b\[?25[lh]//g' "$scratch/screen")
((status == 0)) || fail "nametidy-here-eager.exe ended with $status"
[[ $screen == *"1 renamed"$'\r'*" renamed"* ]] || fail "no progress line redrawn in place: $(cat -A "$scratch/screen")"
[[ $screen == *$'\r\e[K\r'*"300 renamed, 0 kept."* ]] || fail "the progress line was not cleared before the closing line: $(cat -A "$scratch/screen")"
[[ -z $(find "$scratch/folder" -name '*-dsp.mp3') ]] || fail "the pass did not rename every file"
((failures == 0)) || exit 1
echo "console progress: fine"
