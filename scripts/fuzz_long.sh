#!/usr/bin/env bash
# The long fuzz run: one target after another, each on JOBS cores at once
# (all unless given) sharing one corpus, until together they have run RUNS
# inputs (10 million unless given) or BUDGET seconds have passed; at the
# lowest priority, so the machine stays usable. Prints executions, rate and
# findings per target; findings go to build/fuzz/findings-long/TARGET.
# Naming targets after RUNS runs only those (to finish a run cut short).
# Usage: scripts/fuzz_long.sh BUDGET [JOBS] [RUNS] [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/.."
budget="${1:?usage: scripts/fuzz_long.sh BUDGET [JOBS] [RUNS] [TARGET...]}"
jobs="${2:-$(nproc)}"
runs="${3:-10000000}"
only=" ${*:4} "
scripts/deps.sh test
cmake --preset fuzz >/dev/null
nice -n 19 cmake --build --preset fuzz -j"$jobs"

out=$(pwd)/build/fuzz
manifest="$out/fuzz_targets.txt"
# The programs' scratch folders live in memory and go when the run ends.
scratch=$(mktemp -d "$( [[ -d /dev/shm ]] && echo /dev/shm || echo "${TMPDIR:-/tmp}")/tr5-fuzz-long.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
per_job=$(( (runs + jobs - 1) / jobs ))

status=0
printf '%-26s %14s %10s %9s %8s\n' target executions exec/s findings seconds
while IFS=$'\t' read -r name binary seeds dict; do
  [[ "$only" != "  " && "$only" != *" $name "* ]] && continue
  corpus="$out/corpus/$name" findings="$out/findings-long/$name" logs="$out/logs-long/$name"
  rm -rf "$findings" "$logs"
  mkdir -p "$corpus" "$findings" "$logs"
  args=(-max_total_time="$budget" -runs="$per_job" -timeout=20 -print_final_stats=1
        -artifact_prefix="$findings/" -jobs="$jobs" -workers="$jobs")
  [[ "$dict" != - ]] && args+=(-dict="$dict")
  start=$(date +%s)
  # Each job writes its log as fuzz-N.log in the folder it runs in.
  (cd "$logs" && TMPDIR="$scratch" nice -n 19 "$binary" "${args[@]}" "$corpus" "$seeds" >/dev/null 2>&1) || true
  elapsed=$(( $(date +%s) - start ))
  execs=$(cat "$logs"/fuzz-*.log 2>/dev/null | sed -n 's/^stat::number_of_executed_units: *//p' |
          awk '{s += $1} END {print s + 0}')
  found=$(find "$findings" -type f | wc -l)
  (( found > 0 )) && status=1
  printf '%-26s %14s %10s %9s %8s\n' "$name" "$execs" "$(( execs / (elapsed > 0 ? elapsed : 1) ))" "$found" "$elapsed"
done <"$manifest"
exit "$status"
