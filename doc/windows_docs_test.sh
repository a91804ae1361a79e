#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Checks the form of the documents that go with the Windows programs:
# README.txt in UTF-8 with a BOM and a CR before every LF, its version
# filled in; each manual page as HTML, whole and without a time stamp.
#   windows_docs_test.sh DOC_BUILD_DIR VERSION
set -u
docs=$1 version=$2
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

for page in nametidy nametidy-preview; do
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

if ((failures)); then
  echo "windows docs: $failures failures" >&2
  exit 1
fi
echo "windows docs: README.txt and the HTML manual pages are in form"
