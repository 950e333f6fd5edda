#!/usr/bin/env bash
# Runs every fuzz target of the fuzz build, JOBS at a time, each for SECONDS
# or RUNS executions, whichever ends first; prints executions and findings
# per target. Usage: scripts/fuzz.sh SECONDS [JOBS] [RUNS]
# New inputs go to build/fuzz/corpus/TARGET, findings to
# build/fuzz/findings/TARGET, logs to build/fuzz/logs/TARGET.log.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:?usage: scripts/fuzz.sh SECONDS [JOBS] [RUNS]}"
jobs="${2:-$(nproc)}"
runs="${3:--1}"
out="${TR5_FUZZ_BUILD:-build/fuzz}"  # another copy of the fuzz build may be run meanwhile
manifest="$out/fuzz_targets.txt"
[[ -f "$manifest" ]] || { echo "no $manifest: build the fuzz preset first" >&2; exit 2; }

# The programs' scratch folders live in memory and go when the run ends.
scratch=$(mktemp -d "$( [[ -d /dev/shm ]] && echo /dev/shm || echo "${TMPDIR:-/tmp}")/tr5-fuzz-run.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
rm -rf "$out/findings" "$out/logs"

run_target() {
  local name=$1 binary=$2 seeds=$3 dict=$4
  local corpus="$out/corpus/$name" findings="$out/findings/$name" log="$out/logs/$name.log"
  mkdir -p "$corpus" "$findings" "$out/logs"
  local args=(-max_total_time="$seconds" -runs="$runs" -timeout=20 -print_final_stats=1
              -artifact_prefix="$findings/")
  [[ "$dict" != - ]] && args+=(-dict="$dict")
  # A finding ends the target; the table below shows it.
  TMPDIR="$scratch" "$binary" "${args[@]}" "$corpus" "$seeds" >"$log" 2>&1 || true
}
export -f run_target
export out seconds runs scratch

start=$(date +%s)
tr '\t' '\n' <"$manifest" | xargs -d '\n' -n4 -P "$jobs" bash -c 'run_target "$@"' _
elapsed=$(( $(date +%s) - start ))

status=0
printf '%-26s %14s %10s %9s\n' target executions exec/s findings
while IFS=$'\t' read -r name _ _ _; do
  log="$out/logs/$name.log"
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  found=$(find "$out/findings/$name" -type f | wc -l)
  if [[ -z "$execs" ]] && ! grep -q '^Done [0-9]* runs' "$log"; then found=$((found > 0 ? found : 1)); fi
  (( found > 0 )) && status=1
  printf '%-26s %14s %10s %9s\n' "$name" "${execs:-?}" "${rate:-?}" "$found"
done <"$manifest"
echo "($elapsed s on $jobs jobs; logs in $out/logs, findings in $out/findings)"
exit "$status"
