#!/usr/bin/env bash
# Typesetting time of the sheet templates against the A7 booklet on the very
# same codes: each template is filled once by codebook (-source), the code
# list of the A7 document is copied into the others, and hyperfine times
# `typst compile` of each document in rounds that alternate the order: wall
# time (median) and CPU time (mean), each against the A7 booklet.
# Usage: bench/sheets.sh [build-dir]   (default build-bench, or build)
#   COUNT=10000 LEN=8: the codes; NAMES: -name for every document (none)
#   ROUNDS=5: rounds of one run per document, after one warm-up each
source "$(dirname "$0")/lib.sh"
dir=${1:-$repo/build-bench}
[ -x "$dir/codebook" ] || dir=$repo/build
bench_setup sheets.sh "$dir" hyperfine jq
count=${COUNT:-10000}
len=${LEN:-8}
rounds=${ROUNDS:-5}
names=(${NAMES:+-name "$NAMES"})

bench_scratch
cd "$scratch"

templates=(A7 A4 Letter A4Large LetterLarge)
for t in "${templates[@]}"; do
  cp "$repo/dravelin$t.typ" .
  "$codebook" -doc "dravelin$t.typ" -count "$count" -len "$len" "${names[@]}" \
    -source -output "$t" >/dev/null
done
# The code list is the one line after its marker.
awk '/^\/\* codes \*\/ #let codes = \($/ { getline; print; exit }' A7.typ >codes.line
for t in A4 Letter A4Large LetterLarge; do
  awk '
    skip { skip = 0; getline codes <"codes.line"; print codes; next }
    /^\/\* codes \*\/ #let codes = \($/ { skip = 1 }
    { print }' "$t.typ" >"$t.tmp" && mv "$t.tmp" "$t.typ"
done
cmp -s <(sed -n '/^\/\* codes/{n;p}' A4.typ) codes.line || { echo "sheets.sh: codes not copied" >&2; exit 1; }

for t in "${templates[@]}"; do
  typst compile "$t.typ" "$t-warm.pdf"
  echo "$t: $(wc -c <"$t.typ") bytes, $(pdfinfo "$t-warm.pdf" 2>/dev/null | awk '/^Pages:/ {print $2}') pages" >&2
done

commands=()
for t in "${templates[@]}"; do commands+=("$t" "typst compile $t.typ $t.pdf"); done
WARMUP=0 in_rounds round 1 "${commands[@]}" 2>/dev/null

jq -rs --arg base A7 "$JQ_MEDIAN"'
  [.[].results[]] | group_by(.command) | map({name: .[0].command,
    wall: ([.[].times[]] | median * 1000),
    cpu: ([.[] | .user + .system] | add / length * 1000)}) as $rows
  | ($rows[] | select(.name == $base)) as $ref
  | "| template | wall, median ms | against A7 | CPU (user + system), mean ms | against A7 |",
    "|---|---|---|---|---|",
    ($rows[] | "| \(.name) | \(.wall | round) | \(.wall / $ref.wall * 100 | round / 100) × | \(.cpu | round) | \(.cpu / $ref.cpu * 100 | round / 100) × |")
' round-*.json
