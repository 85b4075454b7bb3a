#!/usr/bin/env bash
# What the default template costs beside a minimal one (bench/minimal.typ:
# A7 pages and a plain numbered list in columns) on the very same codes:
# hyperfine of `typst compile` on both filled documents.
# Usage: bench/template.sh [build-dir] [count] [len]   (default build-bench 10000 8)
#   ROUNDS=5 RUNS=2: hyperfine rounds, runs per command and round
source "$(dirname "$0")/lib.sh"
bench_setup template.sh "${1:-}" hyperfine jq
count=${2:-10000}
len=${3:-8}
rounds=${ROUNDS:-5}
runs=${RUNS:-2}

bench_scratch
cd "$scratch"

"$codebook" -doc "$repo/dravelinA7.typ" -count "$count" -len "$len" -source -output full >/dev/null
"$codebook" -doc "$repo/bench/minimal.typ" -count 0 -len "$len" -source -output minimal >/dev/null
# The codes are the one line after their marker: give the minimal document
# the default one's.
awk 'found { print; exit } /\/\* codes \*\/ #let codes = \(/ { found = 1 }' full.typ >codes.line
awk '
  /\/\* codes \*\/ #let codes = \(/ { print; getline line < "codes.line"; print line; next }
  { print }' minimal.typ >minimal-filled.typ

in_rounds r "$runs" default 'typst compile full.typ out.pdf' \
  minimal 'typst compile minimal-filled.typ out.pdf'
jq -rs "$JQ_MEDIAN"'
  [.[].results[]] | group_by(.command) | map({(.[0].command): {
    wall: ([.[].times[]] | median * 1000),
    cpu: ([.[] | .user + .system] | add / length * 1000)}}) | add |
  "wall (median): default \(.default.wall | round) ms, minimal \(.minimal.wall | round) ms, ratio \(.default.wall / .minimal.wall * 1000 | round / 1000)",
  "cpu (user + system, mean): default \(.default.cpu | round) ms, minimal \(.minimal.cpu | round) ms, ratio \(.default.cpu / .minimal.cpu * 1000 | round / 1000)"
' r*.json
