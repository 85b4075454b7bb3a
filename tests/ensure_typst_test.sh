#!/usr/bin/env bash
# tools/ensure-typst (its path is the argument) against a stand-in `typst` on
# PATH that prints each version line below: a typst that will do leaves both
# outputs empty; any other gets the bundled typesetter's directory on
# stdout and exactly one line on stderr saying why.
set -euo pipefail
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A copy beside an installed-looking bundled typesetter, so that nothing is
# fetched.
mkdir -p "$work/tools/typst/node_modules" "$work/bin"
cp "$1" "$(dirname "$1")/install-missing.sh" "$work/tools/"
cat >"$work/bin/typst" <<'FAKE'
#!/bin/sh
printf '%s\n' "$FAKE_TYPST_SAYS"
exit "$FAKE_TYPST_STATUS"
FAKE
chmod +x "$work/bin/typst"

failures=0
# What `typst --version` prints | its exit status | why it is refused ("" when
# it will do)
while IFS='|' read -r says status reason; do
  want_out= want_err=
  if [ -n "$reason" ]; then
    want_out="$work/tools/typst"
    want_err="ensure-typst: $work/bin/typst $reason; codebook needs Typst 0.11 or later, so the bundled one in $work/tools/typst is used"
  fi
  got_status=0
  got_out=$(FAKE_TYPST_SAYS=$says FAKE_TYPST_STATUS=$status PATH="$work/bin:$PATH" \
    "$work/tools/ensure-typst" 2>"$work/err") || got_status=$?
  got_err=$(cat "$work/err")
  if [ "$got_status" != 0 ] || [ "$got_out" != "$want_out" ] || [ "$got_err" != "$want_err" ]; then
    printf 'typst --version says "%s" (exit %s):\n  status %s\n  stdout "%s", want "%s"\n  stderr "%s", want "%s"\n' \
      "$says" "$status" "$got_status" "$got_out" "$want_out" "$got_err" "$want_err"
    failures=$((failures + 1))
  fi
done <<'TABLE'
typst 0.14.2 (abc)|0|
typst 1.0.0|0|
typst 0.11.0|0|
typst 0.13|0|
typst 0.10.0|0|is typst 0.10.0
typst 0.08.1|0|is typst 0.08.1
something else|0|names no Typst version (--version says "something else")
typst nightly|0|names no Typst version (--version says "typst nightly")
typst 0.14.2|1|fails on --version
TABLE
exit $((failures > 0))
