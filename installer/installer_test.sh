#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs nametidy with its installer into a fresh Wine prefix, twice and
# silently, over a PATH of more than 2,000 characters; runs the checks of
# an installed nametidy there (InstalledTest in the Windows test program),
# the verbs among them; then uninstalls it silently and checks that nothing
# of it is left and PATH is as it was.
#   installer_test.sh SETUP.EXE BUILD_DIR
set -uo pipefail
setup=$(realpath "$1") build=$(realpath "$2")
export WINEPREFIX=$build/installer-prefix WINEDEBUG=-all
wine=/usr/lib/wine/wine64
failures=0
fail() {
  echo "installer: $*" >&2
  failures=$((failures + 1))
}

rm -rf "$WINEPREFIX"
"$(dirname "$0")/../cmake/wine-prefix" start "$WINEPREFIX"
scratch=$(mktemp -d)
trap '"$(dirname "$0")/../cmake/wine-prefix" stop "$WINEPREFIX"; rm -rf "$scratch"' EXIT

# A PATH of the user's own, long, with a variable in it.
before='C:\One Tool;%SystemRoot%\Two'
for ((i = 0; ${#before} < 2100; i++)); do before+=";D:\\Some Tools\\tool $i"; done
"$wine" reg add 'HKCU\Environment' /v Path /t REG_EXPAND_SZ /d "$before" /f >/dev/null ||
  fail "cannot set PATH"
# The user's PATH as reg shows it.
user_path() { "$wine" reg query 'HKCU\Environment' /v Path 2>/dev/null | tr -d '\r' | grep ' Path '; }
path_before=$(user_path)

"$wine" "$setup" /S || fail "the first install failed"
install_dir=$WINEPREFIX/drive_c/users/${USER:-$(id -un)}/AppData/Local/Programs/nametidy
[[ -d $install_dir ]] || install_dir=$(find "$WINEPREFIX/drive_c/users" -maxdepth 5 -type d \
  -path '*/AppData/Local/Programs/nametidy' | head -n 1)
[[ -n $install_dir && -f $install_dir/nametidy.exe ]] || fail "no installed nametidy.exe"
# The second install is an upgrade from 1.2.0, which installed README.md.
touch "$install_dir/README.md"
"$wine" "$setup" /S || fail "the second install failed"
[[ -e $install_dir/README.md ]] && fail "the README.md of 1.2.0 is left"

# The checks of the installed programs, with a drive letter for a root.
mkdir "$scratch/root"
ln -sfn "$scratch/root" "$WINEPREFIX/dosdevices/m:"
NAMETIDY_INSTALLED=1 NAMETIDY_PATH_BEFORE=$before NAMETIDY_ROOT_DRIVE=M: \
  "$wine" "$build/nametidy_test.exe" --gtest_filter='InstalledTest.*' | tee "$scratch/checks" ||
  fail "the installed nametidy failed its checks"
# Each check ran: none was skipped, and there were some.
grep -q '^\[  SKIPPED \]' "$scratch/checks" && fail "checks of the installed nametidy were skipped"
grep -qE '^\[  PASSED  \] [1-9]' "$scratch/checks" || fail "no check of the installed nametidy ran"
checks=$(sed -nE 's/^\[  PASSED  \] ([0-9]+) tests?.*/\1/p' "$scratch/checks")

# While a program of the install runs (nametidy-here waiting for its
# answer), installing again and uninstalling stop with status 2 and change
# nothing. The waiting program reads a fifo whose one writer is a sleep.
stamp() { find "$install_dir" -type f -printf '%f %s %T@\n' | sort; }
touch -d 2020-01-01 "$install_dir"/*
before_busy=$(stamp)
mkfifo "$scratch/answer"
sleep 600 >"$scratch/answer" &
holder=$!
"$wine" "$install_dir/nametidy-here.exe" 'C:\' <"$scratch/answer" >"$scratch/here.out" 2>&1 &
waiter=$!
for ((i = 0; i < 40; i++)); do
  grep -q 'Press Enter' "$scratch/here.out" && break
  sleep 0.5
done
"$wine" "$setup" /S
status=$?
((status == 2)) || fail "installing over a running nametidy-here gave status $status, not 2"
uninstall_dir=$(winepath -w "$install_dir" 2>/dev/null)
"$wine" "$install_dir/uninstall.exe" /S "_?=$uninstall_dir"
status=$?
((status == 2)) || fail "uninstalling while nametidy-here runs gave status $status, not 2"
[[ $(stamp) == "$before_busy" ]] || fail "a busy install was changed: $(stamp)"
kill "$holder"
wait "$waiter"
"$wine" "$setup" /S || fail "installing once nametidy-here had ended failed"
[[ -z $(find "$install_dir" -type f ! -newermt 2021-01-01) ]] ||
  fail "not every file was replaced: $(stamp)"

# Uninstalling copies the uninstaller away and returns at once: wait.
"$wine" "$install_dir/uninstall.exe" /S || fail "the uninstaller did not start"
for ((i = 0; i < 60 && ${#install_dir} > 0; i++)); do
  [[ -e $install_dir ]] || break
  sleep 0.5
done
[[ -e $install_dir ]] && fail "the install folder is still there: $(ls "$install_dir")"
[[ $(user_path) == "$path_before" ]] || fail "PATH is not as it was: $(user_path | cut -c1-200)"
for key in 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\nametidy' \
    'HKCU\Software\Classes\Directory\shell\nametidy.preview' \
    'HKCU\Software\Classes\Directory\shell\nametidy.tidy' \
    'HKCU\Software\Classes\Directory\Background\shell\nametidy.preview' \
    'HKCU\Software\Classes\Directory\Background\shell\nametidy.tidy'; do
  "$wine" reg query "$key" >/dev/null 2>&1 && fail "$key is still there"
done

if ((failures)); then
  echo "installer: $failures failures" >&2
  exit 1
fi
echo "installer: installed twice, ${checks:-0} checks of it passed, verbs run, uninstalled without" \
  "a trace"
