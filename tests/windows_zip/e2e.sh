#!/usr/bin/env bash
# Booklets made under Wine by the zip's codebook.exe with the zip's own
# typesetter (typst.exe, Node.js and the Typst compiler), read back with
# poppler: a default booklet with its source kept, one with Cyrillic names,
# one with paths holding spaces, all in a folder with a Cyrillic name, and the
# zip unpacked into a folder whose name has both; each PDF read-only and
# for its owner alone. Standard error is a Linux pipe throughout, as it is
# under CI.
#
#   tests/windows_zip/e2e.sh WINE BUILD_DIR
#
# Run by `tools/windows test` in its fresh Wine prefix (WINEPREFIX set);
# BUILD_DIR holds codebook-windows.zip and wine-only/bcryptprimitives.dll.
set -euo pipefail
wine=${1:?wine binary}
build=$(cd "${2:?build directory}" && pwd)
start=$SECONDS

root=$(mktemp -d "${TMPDIR:-/tmp}/codebook-zip.XXXXXX")
trap 'rm -rf "$root"' EXIT
program="$root/Мои программы/codebook 1.0"
work="$root/Книжки"
mkdir -p "$program" "$work"
unzip -q "$build/codebook-windows.zip" -d "$program"
# Wine 8 has no bcryptprimitives.dll, which Windows 10 and later have; the
# stand-in goes beside the module that imports it, here only.
cp "$build/wine-only/bcryptprimitives.dll" \
  "$program/typst-node/node_modules/@myriaddreamin/typst-ts-node-compiler-win32-x64-msvc/"

# The Windows name of a Linux path (Wine's drive Z: is the root).
windows() { local p=${1//\//\\}; printf 'Z:%s' "$p"; }
# Wine adds WINEPATH to the PATH its programs see: the unpacked folder is on
# PATH as the README asks, and typst is found there.
export WINEPATH
WINEPATH=$(windows "$program")

# From here on every check runs, and each failure is counted.
set +e
failures=0
fail() {
  echo "e2e: $*" >&2
  failures=$((failures + 1))
}

# Runs codebook.exe (found on PATH, as a user runs it) in the work folder;
# its output lands in $root/out and $root/err. Fails on a non-zero status.
run() {
  local status=0
  (cd "$work" && "$wine" cmd /c codebook.exe "$@" 2>&1 >"$root/out" | cat >"$root/err") ||
    status=$?
  if [ "$status" -ne 0 ]; then
    fail "codebook $* ended with $status: $(cat "$root/err")"
    return 1
  fi
}

expect_saved() {
  local want="Файл сохранен под именем $1"
  if [ "$(tr -d '\r' <"$root/out")" != "$want" ]; then
    fail "expected \"$want\", got \"$(cat "$root/out")\""
  fi
}

# The text of a PDF, without the bars the booklet sets under digits.
text_of() { pdftotext -enc UTF-8 "$1" - 2>/dev/null | sed 's/\xe2\x96\x81//g'; }

# A readable A7 booklet of more than one page, read-only for Windows.
check_booklet() {
  local pdf=$1 pages sizes
  pages=$(pdfinfo "$pdf" 2>/dev/null | sed -n 's/^Pages: *//p')
  if [ -z "$pages" ] || [ "$pages" -lt 2 ]; then
    fail "$pdf: ${pages:-no} pages"
  fi
  # 74 x 105 mm in points, on every page.
  sizes=$(pdfinfo -f 1 -l "$pages" "$pdf" 2>/dev/null | sed -n 's/^Page *[0-9]* size: *//p' | sort -u)
  if [ "$sizes" != "209.764 x 297.638 pts" ]; then fail "$pdf: page sizes $sizes"; fi
  local attributes
  attributes=$(cd "$(dirname "$pdf")" && "$wine" cmd /c attrib "$(basename "$pdf")" 2>/dev/null | tr -d '\r')
  if [[ ! $attributes =~ ^[A-Z\ ]*R ]]; then fail "$pdf is not read-only: $attributes"; fi
  owner_only "$pdf"
}

# Wine turns the access list a file is created with into its Unix mode: the
# program's list for the current user alone leaves nothing for others, where
# a file made with the folder's defaults is readable by all. The typesetter
# writes into the file the program created, so the list must survive that.
owner_only() {
  local mode
  mode=$(stat -c %A "$1" 2>/dev/null) || mode=missing
  if [ "${mode:7:3}" != --- ]; then fail "$1 is open to others: $mode"; fi
}

# typst on PATH is the zip's, and its standard output comes through.
version=$(cd "$work" && "$wine" cmd /c typst --version 2>&1 | tr -d '\r')
if [[ ! $version =~ ^typst\ 0\.[0-9]+\.[0-9]+\ \(typst-ts-node-compiler\ [0-9.]+\)$ ]]; then
  fail "typst --version says: $version"
fi

# The check tells them apart: a file made with the folder's defaults.
(cd "$work" && "$wine" cmd /c "echo x> plain.txt" >/dev/null 2>&1) || true
if [ "$(stat -c %A "$work/plain.txt" 2>/dev/null | cut -c8-10)" = --- ]; then
  fail "a plain file in the work folder is owner-only too: the check proves nothing"
fi
rm -f "$work/plain.txt"

# 1. The default booklet, its source kept: every code of the source is in
# the PDF.
run -source && expect_saved out.pdf
check_booklet "$work/out.pdf"
codes=$(sed -n '/^\/\* codes \*\/ #let codes = ($/,/)$/p' "$work/out.typ" 2>/dev/null |
  grep -o '"[^"]*"' | tr -d '"') || true
text=$(text_of "$work/out.pdf")
owner_only "$work/out.typ"
if [ "$(wc -l <<<"$codes")" -ne 100 ]; then fail "out.typ holds $(wc -l <<<"$codes") codes, not 100"; fi
missing=()
while read -r code; do
  grep -qw -- "$code" <<<"$text" || missing+=("$code")
done <<<"$codes"
if [ "${#missing[@]}" -gt 0 ]; then
  fail "${#missing[@]} codes of out.typ are not in out.pdf: ${missing[*]:0:5}"
fi

# 2. Cyrillic names, the document through standard input: the next free
# name, and each name printed.
run -name "Аня,Борис" -count 20 && expect_saved out_1.pdf
check_booklet "$work/out_1.pdf"
text=$(text_of "$work/out_1.pdf")
for name in Аня Борис; do
  grep -q "$name" <<<"$text" || fail "out_1.pdf does not name $name"
done
if [ -e "$work/out_1.typ" ]; then fail "out_1.typ written without -source"; fi

# 3. Spaces: the template by its full path in the program's folder, the
# output in a folder with spaces, and a font folder that is not there, which
# the typesetter only warns about on standard error.
mkdir -p "$work/готовые книжки"
run -doc "$(windows "$program")\\dravelinA7.typ" -output "готовые книжки\\книжка Ани" \
  -count 10 -font-path "$(windows "$root")\\нет такой папки" &&
  expect_saved "готовые книжки\\книжка Ани.pdf"
check_booklet "$work/готовые книжки/книжка Ани.pdf"
grep -q "font path is not a directory" "$root/err" ||
  fail "no warning about the font path: $(cat "$root/err")"

echo "e2e: the zip's codebook.exe and typesetter under Wine: $((SECONDS - start)) s," \
  "$failures failures"
[ "$failures" -eq 0 ]
