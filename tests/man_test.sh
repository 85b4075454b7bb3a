#!/usr/bin/env bash
# The built manual pages (the arguments) as man shows them: no warning from
# man or groff with LANG unset (where Russian words fall back to a Latin
# transliteration) nor in C.UTF-8 (where they show as they are). Skipped
# (77) without man, unless CODEBOOK_REQUIRE_TOOLS promises it.
set -euo pipefail
if ! command -v man >/dev/null; then
  echo "man is not on PATH (Debian: man-db)" >&2
  [ -n "${CODEBOOK_REQUIRE_TOOLS:-}" ] && exit 1
  exit 77
fi
scratch=$(mktemp -d "${TMPDIR:-/tmp}/codebook-man.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
status=0
for page in "$@"; do
  for locale in unset C.UTF-8; do
    if [ "$locale" = unset ]; then
      env -u LANG -u LC_ALL -u LC_CTYPE -u LANGUAGE MANWIDTH=80 \
        man --warnings=w -l "$page" >"$scratch/out" 2>"$scratch/err" || true
      want="Fajl sokhranen pod imenem out.pdf"
    else
      LC_ALL=$locale MANWIDTH=80 \
        man --warnings=w -l "$page" >"$scratch/out" 2>"$scratch/err" || true
      want="Файл сохранен под именем out.pdf"
    fi
    if [ -s "$scratch/err" ]; then
      echo "$page, LANG $locale: $(head -n 5 "$scratch/err")" >&2
      status=1
    fi
    grep -qF "$want" "$scratch/out" || {
      echo "$page, LANG $locale: no \"$want\"" >&2
      status=1
    }
  done
done
exit $status
