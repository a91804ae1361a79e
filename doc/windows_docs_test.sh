#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Checks the form of the documents that go with the Windows programs:
# README.txt in UTF-8 with a BOM and a CR before every LF, its version
# filled in; each manual page as HTML, whole and without a time stamp. And
# what they say of the installer and of Windows against what it does: the
# number of verbs and each verb's title, as installer/nametidy.nsi.in gives
# them; each exit status the installer sets, in README.txt's list; and
# nametidy-here.html's WINDOWS section.
#   windows_docs_test.sh DOC_BUILD_DIR VERSION
set -u
docs=$1 version=$2
nsi=$(dirname "$0")/../installer/nametidy.nsi.in
failures=0
fail() {
  echo "windows docs: $*" >&2
  failures=$((failures + 1))
}

readme=$docs/README.txt
[[ $(head -c 3 "$readme" | od -An -tx1 | tr -d ' ') == efbbbf ]] || fail "README.txt has no BOM"
iconv -f UTF-8 -t UTF-8 "$readme" >/dev/null 2>&1 || fail "README.txt is not UTF-8"
bare=$(LC_ALL=C grep -n $'[^\r]$\|^$' "$readme" | head -n 3)
[[ -z $bare ]] || fail "README.txt has lines without CRLF: $bare"
[[ $(tail -c 2 "$readme" | od -An -tx1 | tr -d ' ') == 0d0a ]] || fail "README.txt does not end in CRLF"
[[ $(head -n 1 "$readme" | tail -c +4) == "nametidy $version for Windows"$'\r' ]] ||
  fail "README.txt begins: $(head -n 1 "$readme")"
grep -q '@[A-Z_]*@' "$readme" && fail "README.txt holds a variable: $(grep -m1 '@[A-Z_]*@' "$readme")"

for page in nametidy nametidy-preview nametidy-here; do
  html=$docs/$page.html
  grep -q "<title>${page^^}</title>" "$html" || fail "$page.html has no title"
  grep -q '</html>' "$html" || fail "$page.html is cut short"
  grep -q 'CreationDate' "$html" && fail "$page.html holds the time it was made"
  grep -q 'EXIT STATUS' "$html" || fail "$page.html lacks its EXIT STATUS"
  grep -q 'NTIDYU' "$html" && fail "$page.html holds a character left marked"
done
# A character that groff's HTML device has no glyph for, written whole.
grep -qF 'kept: &#xFF21;-dsp.txt' "$docs/nametidy-preview.html" ||
  fail "nametidy-preview.html does not show the fullwidth A as it is: $(grep -F 'dsp.txt (no exact' "$docs/nametidy-preview.html")"

# nametidy-here's page as the Windows user reads it.
here=$docs/nametidy-here.html
grep -q '<h2>WINDOWS' "$here" || fail "nametidy-here.html has no WINDOWS section"
for words in 'waits for Enter before the window closes' 'typed in cmd or PowerShell' \
    '%LOCALAPPDATA%\nametidy\'; do
  tr '\n' ' ' <"$here" | sed 's/<[^>]*>//g; s/  */ /g' | grep -qF "$words" ||
    fail "nametidy-here.html does not say: $words"
done

# The verbs: README.txt counts those the installer gives a folder, and
# names each by its title.
text=$(tail -c +4 "$readme" | tr -d '\r')
mapfile -t titles < <(sed -n 's/^ *!insertmacro Verb "${FOLDER_VERBS}" "[^"]*" "\([^"]*\)".*/\1/p' "$nsi")
numbers=(none one two three four five six seven eight nine)
((${#titles[@]} > 0)) || fail "no verbs found in $nsi"
count=${numbers[${#titles[@]}]:-${#titles[@]}}
grep -q "gives folders $count verbs in Explorer" <<<"$text" ||
  fail "README.txt does not say the installer gives folders $count verbs: $(grep -o 'gives folders [a-z]* verbs' <<<"$text")"
for title in "${titles[@]}"; do
  grep -qxF "$title" <<<"$text" || fail "README.txt has no heading for the verb \"$title\""
done

# Each exit status that the installer sets (SetErrorLevel, its value or its
# name's), on a line of README.txt's list of them.
statuses=$(sed -n 's/^ *SetErrorLevel \([0-9A-Z_${}]*\).*/\1/p' "$nsi" | sort -u)
((${#statuses})) || fail "no exit status found in $nsi"
listed=()
for status in $statuses; do
  if [[ $status == '${'*'}' ]]; then
    name=${status:2:-1}
    status=$(sed -n "s/^!define $name \([0-9]*\)\$/\1/p" "$nsi")
  fi
  listed+=("$status")
  grep -qE "^  $status  " <<<"$text" || fail "README.txt does not list the installer's exit status $status"
done

if ((failures)); then
  echo "windows docs: $failures failures" >&2
  exit 1
fi
echo "windows docs: README.txt and the HTML manual pages are in form; README.txt counts" \
  "${#titles[@]} verbs and lists the installer's exit statuses $(printf "%s\n" "${listed[@]}" | sort -n | paste -sd" ")"
