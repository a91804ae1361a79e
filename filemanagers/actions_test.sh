#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The file managers' actions, end to end, on folders with hostile names:
# each action's command line as its file manager makes it (expand.py),
# run through folder-action and a stand-in terminal into nametidy-here, to
# preview, tidy and undo the folder, checked by what the folder then holds;
# the names that an action refuses refused with its message, and nothing
# renamed; no terminal at all; the Nautilus extension's items; and the
# format checks, which pass on each file and fail without each key.
#   actions_test.sh BUILT SOURCE MANPAGE README PART
# BUILT: the actions as made for the build tree; SOURCE: filemanagers/;
# PART: the file manager whose actions run the table (nemo,
# nemo-background, dolphin, caja, nautilus, nautilus-background, thunar),
# or checks: the refusals, the Nautilus items and the format checks.
# FM_TERMINAL=xterm runs the same table under xterm on Xvfb instead, with
# the answers typed by xdotool (exit status 77 where those are missing).
set -euo pipefail

built=$1 source=$2 manpage=$3 readme=$4 part=$5
terminal=${FM_TERMINAL:-standin}
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

scratch=$(mktemp -d)
cleanup() {
  [[ -z ${xvfb_pid:-} ]] || kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT
export XDG_STATE_HOME=$scratch/state
bin=$scratch/bin
mkdir -p "$bin" "$XDG_STATE_HOME"
# notify-send, as the desktop's: keeps what it was asked to say.
cat >"$bin/notify-send" <<END
#!/bin/bash
printf '%s\n' "\$*" >>'$scratch/notified'
END
chmod +x "$bin/notify-send"

if [[ $terminal == standin ]]; then
  # A terminal that runs its command with this script's input and output:
  # either as -e gives it (STANDIN=passes) or, as some terminals do, with
  # the words joined into one string that a shell splits again (joins).
  cat >"$bin/x-terminal-emulator" <<END
#!/bin/bash
[[ \$1 == -e ]] || { echo "x-terminal-emulator: no -e" >&2; exit 2; }
shift
printf '%s\n' "\$*" >>'$scratch/terminal-started'
if [[ \$STANDIN == joins ]]; then exec bash -c "\$*"; else exec "\$@"; fi
END
  chmod +x "$bin/x-terminal-emulator"
else
  for tool in xterm Xvfb xdotool; do
    command -v "$tool" >/dev/null || { echo "SKIPPED: no $tool (Debian: xterm, xvfb, xdotool)"; exit 77; }
  done
  # A display of its own, the first free one, as Xvfb writes its number;
  # not reset when its last client leaves, which refuses the next one.
  Xvfb -displayfd 3 -noreset -screen 0 1024x768x24 -nolisten tcp 3>"$scratch/display" >"$scratch/xvfb.log" 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 100); do [[ -s $scratch/display ]] && break; sleep 0.05; done
  [[ -s $scratch/display ]] || { echo "FAIL: Xvfb started no display: $(cat "$scratch/xvfb.log")"; exit 1; }
  export DISPLAY=:$(head -n 1 "$scratch/display")
  # The real xterm, with -e as folder-action gives it, its output logged
  # to be read (xterm -l) and its window named for xdotool to find.
  cat >"$bin/x-terminal-emulator" <<END
#!/bin/bash
printf '%s\n' "\$*" >>'$scratch/terminal-started'
exec xterm -name nametidy-test -l -lf '$scratch/xterm.log' "\$@"
END
  chmod +x "$bin/x-terminal-emulator"
fi
export PATH=$bin:$PATH

# The hostile names: what each holds (its name says), one folder each.
names=(
  'two  spaces and a tab	.d'
  "it's a \"quote\""
  'cost $HOME $(id) `id`'
  '100% %f %U %%'
  'a; rm -f x; b'
  '-n --undo'
  $'two\nlines\n'
  'Ωδή naïve 日本'
  'back\slash'
)
# The files in each, and what a pass makes of them.
before=$'01_Song-dsp.mp3\nCover-DSP.jpg\nclean.txt'
tidied=$'01 Song.mp3\nCover.jpg\nclean.txt'

listing() { (cd "$1" && LC_ALL=C ls -A | LC_ALL=C sort); }
make_folder() {
  mkdir -p "$1"
  (cd "$1" && touch 01_Song-dsp.mp3 Cover-DSP.jpg clean.txt)
}

# Runs action $1 (its file $2) with verb $3 on folder $4, with answers $5;
# its output in $scratch/out. Status: folder-action's (the terminal's).
run_action() {
  local kind=$1 file=$2 verb=$3 folder=$4 answers=$5 argv=() status=0
  local expanded=$scratch/argv
  python3 "$source/expand.py" "$kind" "$file" "$verb" "$folder" >"$expanded" || return 3
  mapfile -d '' -t argv <"$expanded"
  : >"$scratch/out"
  if [[ $terminal == standin ]]; then
    printf '%s' "$answers" | "${argv[@]}" >"$scratch/out" 2>&1 || status=$?
  else
    : >"$scratch/xterm.log"
    "${argv[@]}" >"$scratch/out" 2>&1 &
    local pid=$! window=""
    # Its window, unless the action ends first (it refused).
    while kill -0 "$pid" 2>/dev/null; do
      window=$(xdotool search --onlyvisible --limit 1 --classname nametidy-test 2>/dev/null) && break
      sleep 0.05
    done
    if [[ -n $window ]]; then
      local line asked=0 shown
      while IFS= read -r line; do
        # Each answer once its question is on the screen: the question, or
        # the wait for Enter, as often as the answers so far and one more.
        asked=$((asked + 1))
        for _ in $(seq 200); do
          shown=$(grep -oE '\[y/N\]|Press Enter' "$scratch/xterm.log" | wc -l)
          ((shown >= asked)) && break
          sleep 0.05
        done
        xdotool windowfocus --sync "$window" 2>/dev/null || true
        xdotool type --delay 5 "$line"
        xdotool key Return
      done < <(printf '%s' "$answers")
      # A window that does not end when it should is a failure, not a hang.
      for _ in $(seq 200); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
      if kill -0 "$pid" 2>/dev/null; then
        echo "the terminal did not end: $(cat "$scratch/xterm.log")" >>"$scratch/out"
        kill "$pid"
      fi
    fi
    wait "$pid" || status=$?
    cat "$scratch/xterm.log" >>"$scratch/out"
  fi
  return "$status"
}

# Each action: what expand.py calls its file manager, and its file.
actions=(
  "nemo $built/nametidy-VERB.nemo_action"
  "nemo-background $built/nametidy-VERB-background.nemo_action"
  "dolphin $built/nametidy.desktop"
  "caja $built/nametidy-VERB.desktop"
  "nautilus $built/nametidy.py"
  "nautilus-background $built/nametidy.py"
  "thunar $scratch/uca.xml"
)
# Thunar's lines as nametidy-here(1) gives them, with this build's
# folder-action for the installed one.
sed -n '/^\.\\" thunar-begin/,/^\.\\" thunar-end/p' "$manpage" | sed '1d;$d' |
  sed 's/\\-/-/g; s/\\e/\\/g' | sed "s|/usr/libexec/nametidy/folder-action|$built/folder-action|" \
  >"$scratch/uca-actions"
{ echo '<actions>'; cat "$scratch/uca-actions"; echo '</actions>'; } >"$scratch/uca.xml"
grep -q '<command>' "$scratch/uca.xml" || fail "nametidy-here(1): no Thunar lines between its markers"

# Which names an action refuses, with its message: Nemo's background, for
# a name that a quote or a backslash would change.
refuses() {
  [[ $1 == nemo-background && $2 == *[\'\"\\]* ]]
}
nemo_message="Nemo cannot pass the name of this folder whole"

rows=0
for action in "${actions[@]}"; do
  kind=${action%% *}
  template=${action#* }
  [[ $kind == "$part" ]] || continue
  for name in "${names[@]}"; do
    for stand_in in passes joins; do
      # What a terminal does with the words is the same for every action.
      [[ $stand_in == passes || ($terminal == standin && $kind == dolphin) ]] || continue
      export STANDIN=$stand_in
      folder=$scratch/music/$kind-$stand_in/$name
      make_folder "$folder"
      what="$kind, $stand_in, $(printf '%q' "$name")"
      rm -f "$scratch/notified" "$scratch/terminal-started"
      if refuses "$kind" "$name"; then
        for verb in preview tidy undo; do
          status=0
          run_action "$kind" "${template//VERB/$verb}" "$verb" "$folder" $'y\n\n' || status=$?
          if ((status == 3)); then
            # Quotes that leave Nemo a line it cannot split: it starts nothing.
            echo "$what, $verb: Nemo starts nothing (its line does not split)"
          else
            ((status == 1)) || fail "$what, $verb: refused with status $status, not 1"
            grep -qF "$nemo_message" "$scratch/notified" 2>/dev/null || fail "$what, $verb: no message"
          fi
          [[ ! -e $scratch/terminal-started ]] || fail "$what, $verb: a terminal was started"
          [[ $(listing "$folder") == "$before" ]] || fail "$what, $verb: the folder changed"
        done
        rows=$((rows + 1))
        continue
      fi
      status=0
      run_action "$kind" "${template//VERB/preview}" preview "$folder" $'\n' || status=$?
      ((status == 0)) || fail "$what, preview: status $status: $(cat "$scratch/out")"
      grep -q '2 would be renamed' "$scratch/out" || fail "$what, preview: $(cat "$scratch/out")"
      [[ $(listing "$folder") == "$before" ]] || fail "$what, preview: the folder changed"
      status=0
      run_action "$kind" "${template//VERB/tidy}" tidy "$folder" $'y\n\n' || status=$?
      ((status == 0)) || fail "$what, tidy: status $status: $(cat "$scratch/out")"
      [[ $(listing "$folder") == "$tidied" ]] || fail "$what, tidy: holds $(listing "$folder")"
      grep -q 'Press Enter to close this window' "$scratch/out" || fail "$what, tidy: no wait"
      status=0
      run_action "$kind" "${template//VERB/undo}" undo "$folder" $'y\n\n' || status=$?
      ((status == 0)) || fail "$what, undo: status $status: $(cat "$scratch/out")"
      [[ $(listing "$folder") == "$before" ]] || fail "$what, undo: holds $(listing "$folder")"
      [[ ! -e $scratch/notified ]] || fail "$what: told $(cat "$scratch/notified")"
      mkdir "$folder/sub_dir"
      touch "$folder/sub_dir/x-dsp.mp3"
      status=0
      run_action "$kind" "${template//VERB/tree}" tree "$folder" $'y\n\n' || status=$?
      ((status == 0)) || fail "$what, tree: status $status: $(cat "$scratch/out")"
      [[ -e "$folder/sub dir/x.mp3" && $(listing "$folder") == "$(LC_ALL=C sort <<<"$tidied"$'\nsub dir')" ]] ||
        fail "$what, tree: holds $(cd "$folder" && find . | sort)"
      status=0
      run_action "$kind" "${template//VERB/undo}" undo "$folder" $'y\n\n' || status=$?
      ((status == 0)) || fail "$what, tree's undo: status $status: $(cat "$scratch/out")"
      [[ -e "$folder/sub_dir/x-dsp.mp3" && $(listing "$folder") == "$(LC_ALL=C sort <<<"$before"$'\nsub_dir')" ]] ||
        fail "$what, tree's undo: holds $(cd "$folder" && find . | sort)"
      rows=$((rows + 1))
    done
  done
done
if [[ $part != checks ]]; then
  echo "$rows rows of action, name and terminal ran ($part, $terminal)"
  ((rows > 0)) || fail "no action $part"
fi
[[ $part == checks ]] || { echo "$failures failed"; ((failures == 0)); exit; }

# What an action says, and does, where it cannot go on: no terminal, a
# folder elsewhere, an install folder that a terminal would split.
folder=$scratch/music/refused
make_folder "$folder"
nowhere=$scratch/no-terminal
mkdir -p "$nowhere"
ln -s "$bin/notify-send" "$nowhere/notify-send"
for tool in od tr; do ln -s "$(command -v "$tool")" "$nowhere/$tool"; done
sed "s|^self=.*|self='$scratch/my music/folder-action'|" "$built/folder-action" >"$scratch/spaced"
refused_rows=(
  "no terminal|PATH=$nowhere|$built/folder-action|tidy|$folder|no terminal to run in"
  "another computer|PATH=$PATH|$built/folder-action|tidy|--uri|sftp://host/music|only a folder on this computer"
  "a host|PATH=$PATH|$built/folder-action|tidy|--uri|file://host/music|only a folder on this computer"
  "a quote taken out|PATH=$PATH|$built/folder-action|tidy|--uri|file:///music/say\"hi|only a folder on this computer"
  "an escaped NUL|PATH=$PATH|$built/folder-action|tidy|--uri|file:///music/a%00b|only a folder on this computer"
  "a spaced install|PATH=$PATH|$scratch/spaced|tidy|$folder|a terminal cannot start"
  "no such verb|PATH=$PATH|$built/folder-action|rename|$folder|no such action: rename"
)
for row in "${refused_rows[@]}"; do
  IFS='|' read -r -a field <<<"$row"
  rm -f "$scratch/notified" "$scratch/terminal-started"
  status=0
  env "${field[1]}" /bin/bash "${field[2]}" "${field[@]:3:${#field[@]}-4}" </dev/null >"$scratch/out" 2>&1 || status=$?
  message=${field[${#field[@]} - 1]}
  ((status != 0)) || fail "${field[0]}: status 0"
  grep -qF "$message" "$scratch/notified" 2>/dev/null || fail "${field[0]}: told $(cat "$scratch/notified" 2>/dev/null)"
  grep -qF "$message" "$scratch/out" || fail "${field[0]}: said $(cat "$scratch/out")"
  [[ ! -e $scratch/terminal-started ]] || fail "${field[0]}: a terminal was started"
  [[ $(listing "$folder") == "$before" ]] || fail "${field[0]}: the folder changed"
done
echo "${#refused_rows[@]} refusals checked"

# The Nautilus extension's items, with the stand-in gi module.
python3 "$source/nautilus_test.py" "$built/nametidy.py" 2>&1 || fail "the Nautilus extension's items"

# The format checks: each file passes, and fails without each key it needs.
checked=("$built"/*.nemo_action "$built"/*.desktop "$built/nametidy.py" "$scratch/uca.xml")
python3 "$source/check_actions.py" "${checked[@]}" || fail "the format checks"
python3 "$source/check_actions.py" --each-key-removed "${checked[@]}" || fail "a file without a key passed"

# README gives Thunar's lines as the manual page does.
sed -n '/^<action>/,/^<\/action>/p' "$readme" >"$scratch/readme-actions"
sed "s|$built/folder-action|/usr/libexec/nametidy/folder-action|" "$scratch/uca-actions" |
  cmp -s - "$scratch/readme-actions" || fail "README's Thunar lines differ from nametidy-here(1)'s"

echo "$failures failed"
((failures == 0))
