#!/usr/bin/env bash
# The bash completion against the program it completes: the option names it
# offers are those `codebook -h` lists (with -h and -help, which the listing
# leaves out), the preset names those of the program's table
# (src/alphabet.cc), and -doc offers the templates installed beside the
# program.
#   completion_test.sh COMPLETION CODEBOOK ALPHABET_CC
set -euo pipefail
completion=$1 codebook=$2 table=$3
status=0
fail() {
  echo "completion test: $*" >&2
  status=1
}

source "$completion"
# What the completion offers for a command line whose last word is the one
# being completed, one per line, sorted.
complete_words() {
  COMP_WORDS=("$@")
  COMP_CWORD=$(($# - 1))
  COMPREPLY=()
  _codebook codebook "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
  printf '%s\n' "${COMPREPLY[@]}" | sort
}

listed=$(
  "$codebook" -h 2>&1 | sed -nE 's/^  -([a-z-]+).*/\1/p'
  printf '%s\n' h help
)
offered=$(complete_words codebook - | sed 's/^-//')
[ "$(sort <<<"$listed")" = "$offered" ] ||
  fail "options: -h lists $(sort <<<"$listed" | tr '\n' ' '), the completion offers $(tr '\n' ' ' <<<"$offered")"

presets=$(sed -nE 's/^ *\{"([a-z]+)", ".*/\1/p' "$table" | sort)
[ -n "$presets" ] || fail "no presets found in $table"
offered=$(complete_words codebook -alphabet-preset "")
[ "$presets" = "$offered" ] ||
  fail "presets: the table has $(tr '\n' ' ' <<<"$presets"), the completion offers $(tr '\n' ' ' <<<"$offered")"

# An installed layout, bin/codebook and share/codebook/*.typ, completed from
# a folder of the user's.
scratch=$(mktemp -d "${TMPDIR:-/tmp}/codebook-completion.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/prefix/bin" "$scratch/prefix/share/codebook" "$scratch/work"
cp "$codebook" "$scratch/prefix/bin/codebook"
touch "$scratch/prefix/share/codebook/dravelinA7.typ" "$scratch/prefix/share/codebook/dravelinA4.typ"
installed=$(cd "$scratch/prefix/share/codebook" && pwd -P)
cd "$scratch/work"
PATH="$scratch/prefix/bin:$PATH"
offered=$(complete_words codebook -doc "")
[ "$offered" = "$installed/dravelinA4.typ
$installed/dravelinA7.typ" ] || fail "-doc offers: $offered"
offered=$(complete_words codebook -doc dravelinA7)
[ "$offered" = "$installed/dravelinA7.typ" ] || fail "-doc dravelinA7 offers: $offered"
touch mine.typ
offered=$(complete_words codebook -doc m)
[ "$offered" = "mine.typ" ] || fail "-doc m offers: $offered"
exit $status
