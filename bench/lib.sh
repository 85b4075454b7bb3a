# Sourced by the bench scripts (run.sh, sheets.sh, template.sh): the common
# preamble, the rounds loop and the medians.
#   bench_setup NAME BUILD TOOL...   sets repo, build (BUILD, or build-bench)
#                                    and codebook; fails when a tool or the
#                                    built program is missing; puts a typst
#                                    on PATH (real_path keeps that PATH)
#   bench_scratch                    makes $scratch, removed at the end
#   in_rounds JSON-PREFIX RUNS NAME COMMAND [NAME COMMAND]...
#                                    hyperfine in $rounds rounds of RUNS runs
#                                    per command, every other round in
#                                    reverse so that no command always runs
#                                    first; one warm-up in the first round
#                                    (none with WARMUP=0); hyperfine_args
#                                    adds options; JSON-PREFIX-R.json each
#   median                           the median of numbers on stdin
#   JQ_MEDIAN                        the same as a jq function, `median`
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
hyperfine_args=()

bench_setup() {
  local name=$1 dir=$2 tool
  shift 2
  for tool in "$@"; do
    command -v "$tool" >/dev/null || { echo "$name: $tool is missing" >&2; exit 1; }
  done
  build=$(cd "${dir:-$repo/build-bench}" 2>/dev/null && pwd) ||
    { echo "$name: no build directory ${dir:-$repo/build-bench}" >&2; exit 1; }
  codebook=$build/codebook
  [ -x "$codebook" ] || { echo "$name: no $codebook; build first" >&2; exit 1; }
  local typst_dir
  typst_dir=$("$repo/tools/ensure-typst")
  real_path="${typst_dir:+$typst_dir:}$PATH"
  export PATH=$real_path
}

bench_scratch() {
  scratch=$(mktemp -d)
  # The program leaves its PDFs read-only.
  trap 'chmod -R u+w "$scratch"; rm -rf "$scratch"' EXIT
}

in_rounds() {
  local prefix=$1 runs_each=$2
  shift 2
  local forward=() backward=() r
  while [ $# -gt 0 ]; do
    forward+=(-n "$1" "$2")
    backward=(-n "$1" "$2" "${backward[@]}")
    shift 2
  done
  for r in $(seq "$rounds"); do
    local order=("${forward[@]}")
    [ $((r % 2)) -eq 0 ] && order=("${backward[@]}")
    local warmup=0
    [ "${WARMUP:-1}" = 1 ] && [ "$r" = 1 ] && warmup=1
    hyperfine --warmup "$warmup" --runs "$runs_each" --style basic \
      "${hyperfine_args[@]}" --export-json "$prefix-$r.json" "${order[@]}" >&2
  done
}

median() { sort -n | awk '{v[NR]=$1} END {print (NR%2) ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2}'; }

JQ_MEDIAN='def median: sort | if length % 2 == 1 then .[length / 2 | floor]
                             else (.[length / 2 - 1] + .[length / 2]) / 2 end;'
