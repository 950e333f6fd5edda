#!/usr/bin/env bash
# The long fuzz run: every target until it has run RUNS inputs (10 million
# unless given) or BUDGET seconds have passed, JOBS at a time (all cores
# unless given), at the lowest priority so the machine stays usable.
# Prints executions, rate and findings per target.
# Usage: scripts/fuzz_long.sh BUDGET [JOBS] [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
budget="${1:?usage: scripts/fuzz_long.sh BUDGET [JOBS] [RUNS]}"
jobs="${2:-$(nproc)}"
runs="${3:-10000000}"
scripts/deps.sh test
cmake --preset fuzz >/dev/null
nice -n 19 cmake --build --preset fuzz -j"$jobs"
exec nice -n 19 scripts/fuzz.sh "$budget" "$jobs" "$runs"
