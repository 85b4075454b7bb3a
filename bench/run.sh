#!/usr/bin/env bash
# End-to-end time and peak memory of the built program, printed as a table:
#   - hyperfine of codebook against `typst compile` of the very document that
#     codebook produced, for the default run and for 10 000 codes of 8;
#   - peak resident size of a run of 10^6 codes of 8 with a stand-in
#     typesetter, against the size of the document that run writes.
# Usage: bench/run.sh [build-dir]   (default build-bench)
#   ROUNDS=10 RUNS=2: hyperfine rounds, runs per command and round
#   MEM_RUNS=3: runs whose median peak size is shown
source "$(dirname "$0")/lib.sh"
bench_setup run.sh "${1:-}" hyperfine jq /usr/bin/time
template=$repo/dravelinA7.typ
rounds=${ROUNDS:-10}
runs=${RUNS:-2} # per command and round
mem_runs=${MEM_RUNS:-3}
[ -x "$build/fake_typst" ] || { echo "run.sh: no $build/fake_typst; build first" >&2; exit 1; }

# Output names never replace earlier files, so every run works in a scratch
# directory that is emptied before each timed command.
bench_scratch
hyperfine_args=(--prepare 'rm -f out.pdf out.typ')

# The stand-in typesetter of the tests (tests/fake_typst): it drains the
# document and leaves a stub PDF where the real one would put it, so that
# only the program's own work counts.
fake=$scratch/fake
mkdir -p "$fake"
ln -s "$build/fake_typst" "$fake/typst"

time_rows=()
cpu_rows=()
mem_rows=()

# --- end to end -------------------------------------------------------------
# Commands run through the shell so that the typesetter can read the kept
# document on standard input exactly as it reads it from the program;
# hyperfine subtracts the shell's own start-up. Other work on the machine
# comes and goes, so the commands take turns in several short rounds and the
# medians are over all rounds together.
stat_of() {  # json-glob command-name -> "median-wall-ms mean-cpu-ms"
  jq -rs --arg n "$2" "$JQ_MEDIAN"'
    [.[].results[] | select(.command == $n)] |
    "\([.[].times[]] | median * 1000) \([.[] | .user + .system] | add / length * 1000)"' $1
}
e2e() {
  local name=$1; shift
  local dir=$scratch/$name
  mkdir -p "$dir"
  (
    cd "$dir"
    export PATH=$real_path
    # The very document the timed run typesets, kept as ref.typ.
    "$codebook" -doc "$template" -source -output ref "$@" >/dev/null
    in_rounds "$dir/real" "$runs" \
      codebook "$codebook -doc $template $*" \
      file 'typst compile ref.typ out.pdf' \
      stdin 'typst compile - out.pdf <ref.typ'
    # The program's own share: the same run with the stand-in typesetter,
    # against the stand-in alone.
    export PATH=$fake:$PATH
    in_rounds "$dir/own" "$((runs * 3))" \
      codebook "$codebook -doc $template $*" \
      stand-in 'typst compile - out.pdf <ref.typ'
  )
  local c f i o a
  read -r -a c <<<"$(stat_of "$dir/real-*.json" codebook)"
  read -r -a f <<<"$(stat_of "$dir/real-*.json" file)"
  read -r -a i <<<"$(stat_of "$dir/real-*.json" stdin)"
  read -r -a o <<<"$(stat_of "$dir/own-*.json" codebook)"
  read -r -a a <<<"$(stat_of "$dir/own-*.json" stand-in)"
  time_rows+=("$(awk -v n="$name" -v s="$(stat -c %s "$dir/ref.typ")" \
    -v c="${c[0]}" -v f="${f[0]}" -v i="${i[0]}" -v o="${o[0]}" -v a="${a[0]}" \
    'BEGIN { printf "| %s | %d | %.1f | %.1f | %+.1f %% | %.1f | %+.1f %% | %.1f (%.1f %%) |",
        n, s, c, f, (c-f)/f*100, i, (c-i)/i*100, o-a, (o-a)/f*100 }')")
  cpu_rows+=("$(awk -v n="$name" \
    -v c="${c[1]}" -v f="${f[1]}" -v i="${i[1]}" -v o="${o[1]}" -v a="${a[1]}" \
    'BEGIN { printf "| %s | %.1f | %.1f | %+.1f %% | %.1f | %+.1f %% | %.1f (%.1f %%) |",
        n, c, f, (c-f)/f*100, i, (c-i)/i*100, o-a, (o-a)/f*100 }')")
}

e2e default
e2e 10000x8 -count 10000 -len 8

# --- memory -----------------------------------------------------------------
mem=$scratch/mem
mkdir -p "$mem"
cd "$mem"
export PATH="$fake:$PATH"
"$codebook" -doc "$template" -source -output ref -count 1000000 -len 8 >/dev/null
doc_bytes=$(stat -c %s ref.typ)

peak() {  # peak resident size in kB of one run with the given options
  rm -f out.pdf out.typ
  /usr/bin/time -v "$codebook" -doc "$template" -count 1000000 -len 8 "$@" \
    2>&1 >/dev/null | awk -F': *' '/Maximum resident set size/ {print $2}'
}
peak_kb() { for _ in $(seq "$mem_runs"); do peak "$@"; done | median; }
base_kb=$(peak_kb -count 0)
mem_row() {
  local name=$1; shift
  mem_rows+=("$(awk -v n="$name" -v k="$(peak_kb "$@")" -v b="$base_kb" -v d="$doc_bytes" \
    'BEGIN { m = 1048576; bound = 3 * d / m + b / 1024
             printf "| %s | %.1f MB | %.2f | %.1f MB | %s |", n, k / 1024, k * 1024 / d,
               bound, (k / 1024 <= bound) ? "met" : "missed" }')")
}
mem_row 'document on standard input'
mem_row '-source (document to a file)' -source

# --- table ------------------------------------------------------------------
cat <<EOT

End to end, $rounds rounds of $runs runs per command (own share: $((runs * 3))),
the order reversed every other round.
Wall time, median over all runs, ms:

| case | document bytes | codebook | typst compile ref.typ | added | typst compile - <ref.typ | added | own share (of file time) |
|---|---|---|---|---|---|---|---|
$(printf '%s\n' "${time_rows[@]}")

CPU time (user + system), mean, ms:

| case | codebook | typst compile ref.typ | added | typst compile - <ref.typ | added | own share (of file time) |
|---|---|---|---|---|---|---|
$(printf '%s\n' "${cpu_rows[@]}")

Peak resident size of 10^6 codes of 8 with the stand-in typesetter, median of
$mem_runs runs. Document: $doc_bytes bytes ($(awk -v d="$doc_bytes" 'BEGIN {printf "%.1f", d / 1048576}') MB); a run without codes: $(awk -v b="$base_kb" 'BEGIN {printf "%.1f", b / 1024}') MB.

| run | peak RSS | RSS / document | bound (3 × document + run without codes) | goal |
|---|---|---|---|---|
$(printf '%s\n' "${mem_rows[@]}")
EOT
