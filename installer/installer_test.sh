#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Windows installer under Wine, each case in a fresh prefix, with HKCU
# exported and drive C: listed before and after each step:
#   winget   (no Wine) the winget manifest set that the build wrote, held
#            by installer/check-winget to its schema and to the installer,
#            and a table of broken copies of it, each of which it refuses;
#   fresh    install with the manifest's switches, the Installed apps entry
#            as the manifest says (its README.txt too), and uninstall: HKCU
#            and the files are as before, but for the one copy of the
#            uninstaller in %TEMP%;
#   main     a PATH of more than 2,000 characters, two installs, the checks
#            of an installed nametidy (InstalledTest in the Windows test
#            program), the verbs among them, the in-use stop, a README.md of
#            the user's in the folder, and the uninstall;
#   folder   /D= a folder of the user's: refused where it holds a README.txt
#            or LICENSE, and where it holds only other files, installed,
#            installed again and uninstalled with them byte-identical; a
#            /D= that NSIS does not take (quoted, or /d=), refused with
#            status 4 before anything is written;
#   twice    a PATH that names the install folder already; a second
#            install in another folder, which is refused; an uninstaller
#            away from its folder, which removes nothing; a folder the user
#            deleted, whose entry a new install replaces; a file of the
#            install that the user changed, which is kept;
#   upgrade  over 1.2.1, built here from its commit, as 1.2.0 left it (its
#            entry and README.md), and the uninstall: nothing of either.
# What it saw goes to BUILD_DIR/installer-report.txt.
#   installer_test.sh SETUP.EXE BUILD_DIR
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
setup=$(realpath "$1") build=$(realpath "$2")
repo=$(cd "$here/.." && pwd)
# 1.2.1, which kept no record of what it installed.
legacy_commit=1a1bd98
export WINEDEBUG=-all
wine=/usr/lib/wine/wine64
failures=0
fail() {
  echo "installer: $*" >&2
  echo "FAILED: $*" >>"$report"
  failures=$((failures + 1))
}

scratch=$(mktemp -d)
[[ -n $scratch && -d $scratch ]] || { echo "installer: no scratch folder" >&2; exit 1; }
report=$build/installer-report.txt
: >"$report"
prefix=""
holder=""
cleanup() {
  [[ -n $holder ]] && kill "$holder" 2>/dev/null
  [[ -n $prefix ]] && "$here/../cmake/wine-prefix" stop "$prefix"
  rm -rf "${scratch:?}"
}
trap cleanup EXIT

# A fresh prefix for case $1: prefix, drive (C:), user (the profile) and
# default_dir (where the installer installs by default).
fresh_prefix() {
  [[ -n $prefix ]] && "$here/../cmake/wine-prefix" stop "$prefix"
  prefix=$build/installer-prefix-${1:?}
  rm -rf "${prefix:?}"
  export WINEPREFIX=$prefix
  "$here/../cmake/wine-prefix" start "$prefix"
  drive=$prefix/drive_c
  user=$drive/users/${USER:-$(id -un)}
  [[ -d $user/AppData/Local ]] || { fail "$1: no profile at $user"; return 1; }
  default_dir=$user/AppData/Local/Programs/nametidy
  echo "== $1" >>"$report"
}

# Saves HKCU, whole, and the list of drive C: as snapshot $1.
snapshot() {
  local name=${1:?}
  "$wine" reg export HKCU "$scratch/$name.raw" /y >/dev/null 2>&1 || fail "cannot export HKCU"
  iconv -f UTF-16 -t UTF-8 "$scratch/$name.raw" | tr -d '\r' >"$scratch/$name.reg"
  (cd "${drive:?}" && find . -printf '%y %p\n' | LC_ALL=C sort) >"$scratch/$name.files"
}

# Writes to the report how snapshot $2 differs from $1, and fails unless
# they are the same ($3 = same), but for the user's own state under
# %LOCALAPPDATA%\nametidy and at most one copy of the uninstaller in %TEMP%.
compare() {
  local from=${1:?} to=${2:?} want=${3:-} reg files temp
  reg=$(diff "$scratch/$from.reg" "$scratch/$to.reg")
  files=$(diff "$scratch/$from.files" "$scratch/$to.files")
  {
    echo "-- HKCU, $from -> $to:"
    echo "${reg:-(no difference)}"
    echo "-- drive C:, $from -> $to:"
    echo "${files:-(no difference)}"
  } >>"$report"
  [[ $want == same ]] || return 0
  [[ -z $reg ]] || fail "HKCU after '$to' is not as after '$from'"
  temp=$(grep -c '^> d \./users/[^/]*/Temp/~nsu[^/]*\.tmp$' <<<"$files")
  ((temp <= 1)) || fail "$temp folders ~nsu*.tmp left in %TEMP%"
  files=$(grep -v -e '^> . \./users/[^/]*/Temp/~nsu[^/]*\.tmp\(/Un[^/]*\.exe\)\?$' \
    -e '^> . \./users/[^/]*/AppData/Local/nametidy\(/.*\)\?$' -e '^[0-9,]*[acd][0-9,]*$' <<<"$files")
  [[ -z $files ]] || fail "drive C: after '$to' is not as after '$from': $files"
}

# Installs silently; $1 the folder as Windows names it, or "" for the
# default; the exit status is the installer's.
install() {
  if [[ -n ${1:-} ]]; then
    "$wine" "${2:-$setup}" /S "/D=$1"
  else
    "$wine" "${2:-$setup}" /S
  fi
}

# Uninstalls the install in folder $1 silently and waits for its end: the
# uninstaller copies itself to %TEMP% and returns at once.
uninstall() {
  local dir=${1:?} key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\nametidy' i
  "$wine" "$dir/uninstall.exe" /S || { fail "the uninstaller in $dir did not start"; return; }
  for ((i = 0; i < 60; i++)); do
    [[ -e $dir/uninstall.exe ]] || "$wine" reg query "$key" >/dev/null 2>&1 || break
    sleep 0.5
  done
  sleep 1
}

# The files of folder $1, each with its size and SHA-256, to the report.
list_files() {
  echo "-- ${2:?}: $(winepath -w "${1:?}" 2>/dev/null)" >>"$report"
  (cd "$1" && find . -type f -printf '%P\n' | LC_ALL=C sort | while read -r file; do
    printf '%-22s %8s  %s\n' "$file" "$(stat -c %s "$file")" "$(sha256sum <"$file" | cut -c1-16)"
  done) >>"$report"
}

# The user's PATH as reg shows it.
user_path() { "$wine" reg query 'HKCU\Environment' /v Path 2>/dev/null | tr -d '\r' | grep ' Path '; }
entry() { "$wine" reg query 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\nametidy' \
  /v "${1:?}" 2>/dev/null | tr -d '\r' | sed -n "s/^ *$1 *REG_[A-Z_]* *//p"; }

# The winget manifest set beside the installer, checked: its facts, as
# check-winget prints them, in the array manifest (name=value).
winget=$build/winget
manifest=()
case_winget() {
  local out status yaml
  out=$(python3 "$here/check-winget" "$winget" "$setup" 2>&1)
  status=$?
  {
    echo "== winget"
    for yaml in "$winget"/*.yaml; do
      echo "-- $(basename "$yaml")"
      cat "$yaml"
    done
    echo "-- check-winget: status $status"
    echo "$out"
  } >>"$report"
  ((status == 0)) || { fail "winget: the manifest set fails its check: $out"; return; }
  mapfile -t manifest <<<"$out"
  # What the installer is: made by makensis, for one user without
  # administrator.
  [[ $(fact installer_type) == nullsoft ]] || fail "winget: InstallerType $(fact installer_type)"
  grep -q '^RequestExecutionLevel user' "$here/nametidy.nsi.in" && [[ $(fact scope) == user ]] ||
    fail "winget: Scope $(fact scope), for an installer of RequestExecutionLevel" \
      "$(sed -n 's/^RequestExecutionLevel //p' "$here/nametidy.nsi.in")"
  echo "installer: winget: $(basename "$winget")/ $(cd "$winget" && echo *.yaml), schema" \
    "$(fact schema), SHA-256 $(fact sha256 | cut -c1-16)... as the installer's"
  # Broken copies, one fault each: check-winget refuses each, saying why.
  local id=${winget_id:?} row kind edit want files copy=$scratch/winget-broken refused=0
  local rows=(
    "installer|s/^\(    InstallerSha256: \).*/\10000000000000000000000000000000000000000000000000000000000000000/|is not the installer's SHA-256"
    "installer|s/^\(    InstallerUrl: \).*/\1http:\/\/nametidy.org\/setup.exe/|is no https address"
    "installer|s/^Scope: user$/Scope: users/|is none of user, machine"
    "installer|s/^  - Architecture: .*/  -/|lacks Architecture, which the schema requires"
    "installer|s/^InstallerType: nullsoft$/&\nBogus: 1/|a field these rules do not know"
    "installer|s/^PackageVersion: .*/PackageVersion: 9.9.9/|not '$(fact version)' as in the others"
    "installer|s/^\(  Silent: \).*/\1/|Silent: '' is shorter than 1"
    "installer|s/^\(  InstallLocation: \).*/\1[\/D=<INSTALLPATH>]/|InstallLocation: not a string"
    "version|s/^PackageIdentifier: .*/PackageIdentifier: nametidy/|is not of the form"
    "version|/^DefaultLocale:/d|lacks DefaultLocale, which the schema requires"
    "locale|s/^PackageName: .*/PackageName: n/|is shorter than 2"
    "locale|/^License:/d|lacks License, which the schema requires"
    "all|s/^ManifestVersion: .*/ManifestVersion: 1.99.0/|these rules know 1.6.0 only"
  )
  for row in "${rows[@]}"; do
    IFS='|' read -r kind edit want <<<"$row"
    rm -rf "${copy:?}"
    cp -r "$winget" "$copy"
    case $kind in
      version) files=("$copy/$id.yaml") ;;
      installer) files=("$copy/$id.installer.yaml") ;;
      locale) files=("$copy/$id.locale.en-US.yaml") ;;
      all) files=("$copy"/*.yaml) ;;
    esac
    sed -i "$edit" "${files[@]}"
    cmp -s "${files[0]}" "$winget/$(basename "${files[0]}")" &&
      { fail "winget: the edit '$edit' changed nothing"; continue; }
    out=$(python3 "$here/check-winget" "$copy" "$setup" 2>&1)
    status=$?
    if ((status == 1)) && grep -qF "$want" <<<"$out"; then
      refused=$((refused + 1))
    else
      fail "winget: a copy with '$edit' in $kind gave status $status and: $out"
    fi
  done
  echo "installer: winget: $refused of ${#rows[@]} broken copies refused, each for its fault"
}
# The value of fact $1 of the manifest.
fact() { local line; for line in "${manifest[@]}"; do [[ $line == "$1="* ]] && echo "${line#*=}"; done; }

case_fresh() {
  fresh_prefix fresh || return
  snapshot before
  # As winget runs it: the silent switch and the folder switch, <INSTALLPATH>
  # the default folder as Windows names it.
  local silent location
  read -ra silent <<<"$(fact silent)"
  location=$(fact install_location)
  location=${location//<INSTALLPATH>/$(winepath -w "${default_dir:?}" 2>/dev/null)}
  [[ $(fact silent_with_progress) == "$(fact silent)" ]] ||
    fail "fresh: SilentWithProgress is not Silent: the installer shows no progress"
  "$wine" "$setup" "${silent[@]}" "$location" || fail "fresh: the install with $(fact silent) $location failed"
  [[ -f $default_dir/nametidy.exe ]] || fail "fresh: no nametidy.exe in $default_dir"
  # The entry, under the manifest's ProductCode, as its AppsAndFeaturesEntries say.
  local key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\'$(fact product_code) name
  "$wine" reg query "$key" >/dev/null 2>&1 || fail "fresh: no entry $key, the manifest's ProductCode"
  for name in DisplayName Publisher DisplayVersion; do
    local want
    case $name in
      DisplayName) want=$(fact display_name) ;;
      Publisher) want=$(fact publisher) ;;
      DisplayVersion) want=$(fact display_version) ;;
    esac
    [[ $(entry "$name") == "$want" ]] || fail "fresh: the entry's $name is '$(entry "$name")', not '$want'"
  done
  [[ $(entry DisplayVersion) == "$(fact version)" ]] || fail "fresh: the entry is not of version $(fact version)"
  [[ $(entry InstallLocation) == "$(winepath -w "$default_dir" 2>/dev/null)" ]] ||
    fail "fresh: the entry names $(entry InstallLocation), not the folder of the manifest's switch"
  local readme
  readme=$(entry Readme)
  [[ $readme == "$(winepath -w "$default_dir" 2>/dev/null)\README.txt" && -f $default_dir/README.txt ]] ||
    fail "fresh: the entry's Readme is '$readme'"
  echo "installer: fresh: installed with $(fact silent) $location; entry $(fact product_code)," \
    "version $(entry DisplayVersion), Readme $readme"
  snapshot installed
  compare before installed
  uninstall "$default_dir"
  local readme_after
  readme_after=$(entry Readme)
  [[ -z $readme_after ]] || fail "fresh: the entry's Readme is left: $readme_after"
  echo "installer: fresh: uninstalled; Readme: ${readme_after:-(none)}"
  snapshot after
  compare before after same
}

case_main() {
  fresh_prefix main || return
  local install_dir=${default_dir:?} status before_busy waiter i
  # A PATH of the user's own, long, with a variable in it.
  local before='C:\One Tool;%SystemRoot%\Two'
  for ((i = 0; ${#before} < 2100; i++)); do before+=";D:\\Some Tools\\tool $i"; done
  "$wine" reg add 'HKCU\Environment' /v Path /t REG_EXPAND_SZ /d "$before" /f >/dev/null ||
    fail "main: cannot set PATH"
  local path_before
  path_before=$(user_path)

  install || fail "main: the first install failed"
  [[ -f $install_dir/nametidy.exe ]] || { fail "main: no installed nametidy.exe"; return; }
  # Notes of the user's in the folder, under the name 1.2.0 used: kept.
  echo "my notes" >"$install_dir/README.md"
  install || fail "main: the second install failed"
  [[ $(cat "$install_dir/README.md" 2>/dev/null) == "my notes" ]] ||
    fail "main: the user's README.md was not kept by the second install"

  # The checks of the installed programs, with a drive letter for a root.
  mkdir "$scratch/root"
  ln -sfn "$scratch/root" "$prefix/dosdevices/m:"
  NAMETIDY_INSTALLED=1 NAMETIDY_PATH_BEFORE=$before NAMETIDY_ROOT_DRIVE=M: \
    "$wine" "$build/nametidy_test.exe" --gtest_filter='InstalledTest.*' | tee "$scratch/checks" ||
    fail "main: the installed nametidy failed its checks"
  # Each check ran: none was skipped, and there were some.
  grep -q '^\[  SKIPPED \]' "$scratch/checks" && fail "main: checks of the installed nametidy were skipped"
  grep -qE '^\[  PASSED  \] [1-9]' "$scratch/checks" || fail "main: no check of the installed nametidy ran"
  checks=$(sed -nE 's/^\[  PASSED  \] ([0-9]+) tests?.*/\1/p' "$scratch/checks")

  # While a program of the install runs (nametidy-here asking whether to
  # rename), installing again and uninstalling stop with status 2 and
  # change nothing. The waiting program reads a fifo whose one writer is a
  # sleep.
  stamp() { find "$install_dir" -type f -printf '%f %s %T@ %C@\n' | sort; }
  before_busy=$(stamp)
  mkfifo "$scratch/answer"
  mkdir "$scratch/busy"
  touch "$scratch/busy/a_b.txt"
  sleep 600 >"$scratch/answer" &
  holder=$!
  "$wine" "$install_dir/nametidy-here.exe" "$(winepath -w "$scratch/busy" 2>/dev/null)" \
    <"$scratch/answer" >"$scratch/here.out" 2>&1 &
  waiter=$!
  for ((i = 0; i < 40; i++)); do
    grep -q '\[y/N\]' "$scratch/here.out" && break
    sleep 0.5
  done
  grep -q '\[y/N\]' "$scratch/here.out" || fail "main: nametidy-here did not ask: $(cat "$scratch/here.out")"
  install
  status=$?
  ((status == 2)) || fail "main: installing over a running nametidy-here gave status $status, not 2"
  "$wine" "$install_dir/uninstall.exe" /S "_?=$(winepath -w "$install_dir" 2>/dev/null)"
  status=$?
  ((status == 2)) || fail "main: uninstalling while nametidy-here runs gave status $status, not 2"
  [[ $(stamp) == "$before_busy" ]] || fail "main: a busy install was changed: $(stamp)"
  kill "$holder"
  holder=""
  wait "$waiter"
  # Each file is written anew: its status-change time moves on.
  touch "$scratch/written"
  sleep 1
  install || fail "main: installing once nametidy-here had ended failed"
  local stale
  stale=$(find "$install_dir" -type f ! -name README.md ! -cnewer "$scratch/written")
  [[ -z $stale ]] || fail "main: not every file was replaced: $stale"

  uninstall "$install_dir"
  local left
  left=$(ls -A "$install_dir" 2>&1)
  [[ $left == README.md ]] || fail "main: the install folder holds '$left', not the user's README.md"
  [[ $(user_path) == "$path_before" ]] || fail "main: PATH is not as it was: $(user_path | cut -c1-200)"
  local key
  for key in 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\nametidy' \
      'HKCU\Software\Classes\Directory\shell\nametidy.preview' \
      'HKCU\Software\Classes\Directory\shell\nametidy.tidy' \
      'HKCU\Software\Classes\Directory\Background\shell\nametidy.preview' \
      'HKCU\Software\Classes\Directory\Background\shell\nametidy.tidy' \
      'HKCU\Software\Classes\Directory\shell\nametidy.tree' \
      'HKCU\Software\Classes\Directory\Background\shell\nametidy.tree' \
      'HKCU\Software\Classes\Directory\shell\nametidy.undo' \
      'HKCU\Software\Classes\Directory\Background\shell\nametidy.undo'; do
    "$wine" reg query "$key" >/dev/null 2>&1 && fail "main: $key is still there"
  done
}

case_folder() {
  fresh_prefix folder || return
  local tools=$drive/Tools notes=$drive/Notes status file
  mkdir -p "$tools" "$notes"
  for file in README.txt LICENSE README.md notes.txt; do
    printf 'The user'"'"'s own %s\r\n' "$file" >"$tools/$file"
  done
  cp "$tools/README.md" "$tools/notes.txt" "$notes/"
  cp -a "$tools" "$scratch/tools.orig"
  cp -a "$notes" "$scratch/notes.orig"
  snapshot before
  list_files "$tools" "before"
  for run in install reinstall; do
    install 'C:\Tools' >"$scratch/refused.out" 2>&1
    status=$?
    ((status == 3)) || fail "folder: the $run into C:\\Tools gave status $status, not 3 (refused)"
    diff -r "$scratch/tools.orig" "$tools" >/dev/null || fail "folder: C:\\Tools changed by the $run"
    list_files "$tools" "after the $run, refused (status $status)"
  done
  # A /D= that NSIS does not take stays in $CMDLINE: refused, status 4,
  # before anything is written. Wine quotes an argument with a space.
  local argument
  for argument in '/D=C:\Some Folder' '/d=C:\Elsewhere'; do
    "$wine" "$setup" /S "$argument" >/dev/null 2>&1
    status=$?
    ((status == 4)) || fail "folder: $argument gave status $status, not 4 (not taken)"
    [[ -e $drive/Some\ Folder || -e $drive/Elsewhere || -e ${default_dir:?} ]] &&
      fail "folder: $argument made a folder: $(ls -d "$drive/Some Folder" "$drive/Elsewhere" "$default_dir" 2>/dev/null)"
    echo "installer: folder: setup.exe /S \"$argument\": refused, exit status $status"
  done
  snapshot refused
  compare before refused same

  list_files "$notes" "before"
  install 'C:\Notes' || fail "folder: the install into C:\\Notes failed"
  list_files "$notes" "after the install"
  [[ -f $notes/nametidy.exe ]] || fail "folder: no nametidy.exe in C:\\Notes"
  [[ $(entry InstallLocation) == 'C:\Notes' ]] || fail "folder: the entry names $(entry InstallLocation)"
  install 'C:\Notes' || fail "folder: the reinstall into C:\\Notes failed"
  list_files "$notes" "after the reinstall"
  for file in README.md notes.txt; do
    cmp -s "$scratch/notes.orig/$file" "$notes/$file" || fail "folder: $file changed by the install"
  done
  uninstall "$notes"
  list_files "$notes" "after the uninstall"
  diff -r "$scratch/notes.orig" "$notes" >/dev/null ||
    fail "folder: C:\\Notes after the uninstall: $(ls -A "$notes")"
  snapshot after
  compare before after same
}

case_twice() {
  fresh_prefix twice || return
  local a=$drive/A b=$drive/B other=$drive/Other status path_before command
  "$wine" reg add 'HKCU\Environment' /v Path /t REG_EXPAND_SZ /d 'C:\Mine;C:\A' /f >/dev/null ||
    fail "twice: cannot set PATH"
  path_before=$(user_path)
  snapshot before
  install 'C:\A' || fail "twice: the install into C:\\A failed"
  [[ $(user_path) == "$path_before" ]] || fail "twice: PATH changed by the install: $(user_path)"
  [[ $(entry PathAdded) == 0x0 ]] || fail "twice: the entry says PATH was added: $(entry PathAdded)"
  # Installing again without /D= goes to C:\A.
  install || fail "twice: installing again without /D= failed"
  [[ -e $default_dir ]] && fail "twice: installing again without /D= went to $default_dir"
  [[ $(entry PathAdded) == 0x0 ]] || fail "twice: the reinstall says PATH was added"
  snapshot installed
  install 'C:\B' >/dev/null 2>&1
  status=$?
  ((status == 3)) || fail "twice: the second install, into C:\\B, gave status $status, not 3"
  [[ -e $b ]] && fail "twice: the refused install made C:\\B: $(ls -A "$b")"
  # An uninstaller in a folder that Installed apps does not name removes
  # nothing.
  mkdir "$other"
  cp "$a/uninstall.exe" "$other/"
  "$wine" "$other/uninstall.exe" /S '_?=C:\Other'
  status=$?
  ((status == 3)) || fail "twice: a stray uninstaller gave status $status, not 3"
  rm -rf "${other:?}"
  snapshot refused
  compare installed refused same
  command=$("$wine" reg query 'HKCU\Software\Classes\Directory\shell\nametidy.tidy\command' /ve |
    tr -d '\r')
  [[ $command == *'"C:\A\nametidy-here.exe"'* ]] || fail "twice: the verb runs $command"
  echo "-- the verb after the refused install: $command" >>"$report"

  # The user deletes C:\A by hand: the next install, into C:\B, replaces
  # its entry and verbs. PATH keeps the user's C:\A.
  rm -rf "${a:?}"
  install 'C:\B' || fail "twice: the install into C:\\B, after C:\\A was deleted, failed"
  [[ $(entry InstallLocation) == 'C:\B' ]] || fail "twice: the entry names $(entry InstallLocation)"
  [[ $(user_path) == "${path_before};C:\\B" ]] || fail "twice: PATH with C:\\B is $(user_path)"
  # A file of the install that the user changed is theirs: installing
  # again is refused, and the uninstaller keeps it.
  echo "my note" >>"$b/nametidy.html"
  install 'C:\B' >/dev/null 2>&1
  status=$?
  ((status == 3)) || fail "twice: installing over a changed nametidy.html gave status $status"
  uninstall "$b"
  [[ $(ls -A "$b" 2>&1) == nametidy.html ]] || fail "twice: C:\\B holds $(ls -A "$b" 2>&1)"
  [[ $(user_path) == "$path_before" ]] || fail "twice: PATH changed by the uninstall: $(user_path)"
  rm -rf "${b:?}"
  snapshot after
  compare before after same
}

# The setup of 1.2.1, built from its commit once into the build tree:
# old_setup.
legacy_setup() {
  local dir=$build/installer-legacy/$legacy_commit
  if [[ ! -f $dir/done ]]; then
    git -C "$repo" cat-file -e "$legacy_commit^{commit}" 2>/dev/null ||
      { fail "upgrade: commit $legacy_commit (1.2.1) is not in $repo"; return 1; }
    rm -rf "${dir:?}"
    mkdir -p "$dir/source"
    git -C "$repo" archive "$legacy_commit" | tar -x -C "$dir/source" || return 1
    cmake -S "$dir/source" -B "$dir/build" -DCMAKE_BUILD_TYPE=Release -DNAMETIDY_TESTS=OFF \
      -DCMAKE_TOOLCHAIN_FILE="$dir/source/cmake/mingw-w64.cmake" >"$dir/build.log" 2>&1 &&
      cmake --build "$dir/build" -j4 >>"$dir/build.log" 2>&1 &&
      (cd "$dir/build" && cpack -G External >>"$dir/build.log" 2>&1) ||
      { fail "upgrade: cannot build 1.2.1 (see $dir/build.log)"; return 1; }
    touch "$dir/done"
  fi
  old_setup=$dir/build/nametidy-1.2.1-win64-setup.exe
}

case_upgrade() {
  legacy_setup || return
  fresh_prefix upgrade || return
  snapshot before
  install "" "$old_setup" || fail "upgrade: the install of 1.2.1 failed"
  [[ $(entry DisplayVersion) == 1.2.1 ]] || fail "upgrade: 1.2.1 did not install"
  # As 1.2.0 left it: its entry's version and its README.md.
  git -C "$repo" show 6b331a6:README.md >"${default_dir:?}/README.md" ||
    fail "upgrade: no README.md of 1.2.0 (commit 6b331a6) in $repo"
  "$wine" reg add 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\nametidy' \
    /v DisplayVersion /d 1.2.0 /f >/dev/null
  snapshot old
  install || fail "upgrade: the install over 1.2.1 failed"
  [[ -e $default_dir/README.md ]] && fail "upgrade: the README.md of 1.2.0 is left"
  [[ $(entry DisplayVersion) != 1.2.0 ]] || fail "upgrade: the entry still says 1.2.0"
  cmp -s "$default_dir/nametidy-path.exe" "$build/nametidy-path.exe" &&
    cmp -s "$default_dir/README.txt" "$build/doc/README.txt" ||
    fail "upgrade: the files of 1.2.1 were not replaced"
  list_files "$default_dir" "after the upgrade"
  snapshot upgraded
  compare old upgraded
  uninstall "$default_dir"
  snapshot after
  compare before after same
}

winget_id=$(sed -n 's/^set(CPACK_NAMETIDY_WINGET_ID "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")
for case in winget fresh main folder twice upgrade; do
  start=$SECONDS
  "case_$case"
  echo "installer: case $case: $((SECONDS - start)) s"
done
cat "$report"
if ((failures)); then
  echo "installer: $failures failures" >&2
  exit 1
fi
echo "installer: winget, fresh, main, folder, twice and upgrade: each as expected, ${checks:-0} checks of the" \
  "installed programs passed"
