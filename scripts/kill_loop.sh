#!/usr/bin/env bash
# Kills the disk's programs with SIGKILL at random moments while they save
# (menu.ini and program.bat at the hand-over, the printed letter, indice.liv,
# LETFERMO.RES, plotfrac's figure pairs), starts a program again after each
# kill, and checks what that start leaves: every file whole, every figure's
# picture with its own parameters, nothing left beside the files.
# LETFERMO.RES is a link to another file of the folder, which must stay a
# link. Every other kill is left a zombie while the next start runs: its
# process number still answers, so only the writers' locks can tell the
# start that its leftovers are nobody's.
#
#   scripts/kill_loop.sh [KILLS_DURING_SAVES] [BIN_DIR]
#
# Goes on until KILLS_DURING_SAVES kills (default 500) have landed in a save,
# as shown by what the killed program left beside its files. Prints the
# figures and exits 1 when any check failed. Not part of the test suite: it
# takes minutes.
set -euo pipefail
cd "$(dirname "$0")/.."
target=${1:-500}
bin=$(realpath "${2:-build/dev/bin}")
# The disk's programs, as the build that made them lists them.
programs=$(dirname "$bin")/disk_programs.txt
[[ -f "$programs" ]] || { echo "no $programs: build first (cmake --build --preset dev)" >&2; exit 2; }
while read -r program; do
  [[ -x "$bin/$program" ]] || { echo "no $bin/$program: build first (cmake --build --preset dev)" >&2; exit 2; }
done <"$programs"

work=$(mktemp -d "${TMPDIR:-/tmp}/tr5-kill-loop-XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir "$work/snaps"

# The figures saved one after another by a plotfrac run, each from its own
# place on the overview and stopped after its own time, so that every
# picture and every parameter file tells which figure it belongs to.
figures=6
figure_keys() {  # figure number
  local k=$1 moves=""
  for ((m = 0; m < 15 * k; m++)); do moves+="key Right\nkey Down\n"; done
  printf '%s' "key Down\nkey Enter\n${moves}keys B\nkey Enter\nwait 0.$((k + 2))\nkey Enter\nkeys FIG\nkey Enter\n"
}

scenario_program=(menu menu elemquiz letfermo plotfrac plotfrac)
scenario_keys=(
  "key Enter\n"
  "key Down\nkey Down\nkey Down\nkey Down\nkey Down\nkey Enter\nkeys 1\nkeys n\n$(printf 'keys X\\nkey Enter\\n%.0s' 1 2 3 4)key Space\n"
  "$(printf 'keys i\\nkeys af\\nkeys s\\n%.0s' $(seq 10))"
  "keys c\nkeys n\nkey Enter\nkeys 5\nwait 1\nkey Esc\n"
  "$(for ((k = 0; k < figures; k++)); do figure_keys $k; done)"
  "$(for ((k = figures - 1; k >= 0; k--)); do figure_keys $k; done)"
)
scenario_name=(hand-over letter bookmark high-scores figures figures)
for i in "${!scenario_keys[@]}"; do printf '%b' "${scenario_keys[$i]}" > "$work/keys$i.txt"; done
: > "$work/empty.txt"

fresh_disk() {  # folder [linked]: with LETFERMO.RES a link to LETFERMO.DAT
  rm -rf "$1"
  mkdir -p "$1"
  cp disk/* "$1/"
  if [[ -n "${2:-}" ]]; then
    mv "$1/LETFERMO.RES" "$1/LETFERMO.DAT"
    ln -s LETFERMO.DAT "$1/LETFERMO.RES"
  fi
}

# A process's state letter (Z: ended, not yet reaped), or nothing once gone.
state_of() { sed -n 's/^[0-9]* (.*) \([A-Z]\).*/\1/p' "/proc/$1/stat" 2>/dev/null || true; }

run_in() {  # folder keys-file program: runs it in the foreground
  (cd "$1" && TR5_DISPLAY=headless TR5_KEYS="$2" TR5_SNAPSHOTS="$work/snaps" exec "$bin/$3") >/dev/null 2>&1 || true
}

now_ms() { echo $(($(date +%s%N) / 1000000)); }

# Reference figures: each saved alone, unkilled.
declare -A figure_of_picture figure_of_params
for ((k = 0; k < figures; k++)); do
  fresh_disk "$work/ref"
  printf '%b' "$(figure_keys $k)" > "$work/ref_keys.txt"
  run_in "$work/ref" "$work/ref_keys.txt" plotfrac
  picture=$(sha256sum < "$work/ref/FIG" | cut -c1-64)
  params=$(sha256sum < "$work/ref/FIG.DAT" | cut -c1-64)
  [[ -z "${figure_of_picture[$picture]:-}" && -z "${figure_of_params[$params]:-}" ]] ||
    { echo "figures $k and another are alike: the pair check would be blind" >&2; exit 2; }
  figure_of_picture[$picture]=$k
  figure_of_params[$params]=$k
done

# How long each scenario runs unkilled: kills fall anywhere in that time.
declare -a duration_ms
for i in "${!scenario_keys[@]}"; do
  fresh_disk "$work/ref"
  start=$(now_ms)
  run_in "$work/ref" "$work/keys$i.txt" "${scenario_program[$i]}"
  duration_ms[$i]=$(($(now_ms) - start + 1))
done

failures=0
fail() {
  failures=$((failures + 1))
  echo "kill $kills (${scenario_name[$scenario]}): $*" >&2
}

lines_ending_crlf() {  # file count: whole CR LF lines, as many as given (any number when 0)
  local file=$1 want=$2 n
  [[ -s "$file" ]] || { ((want == 0)); return; }
  [[ "$(tail -c 2 "$file" | od -An -tx1 | tr -d ' \n')" == "0d0a" ]] || return 1
  n=$(wc -l < "$file")
  (($(LC_ALL=C grep -c $'\r$' "$file") == n)) || return 1
  ((want == 0 || n == want))
}

check_disk() {  # folder
  local d=$1 left
  left=$(ls -A "$d" | grep -E '^\..+\.(tmp|pair)[0-9]+-[0-9]+$' || true)
  [[ -z "$left" ]] || fail "left beside the files after the next start: $left"
  if [[ -e "$d/FIG" || -e "$d/FIG.DAT" ]]; then
    if [[ ! -e "$d/FIG" || ! -e "$d/FIG.DAT" ]]; then
      fail "half a figure: $(ls "$d" | grep FIG | tr '\n' ' ')"
    else
      local p q
      p=${figure_of_picture[$(sha256sum < "$d/FIG" | cut -c1-64)]:-?}
      q=${figure_of_params[$(sha256sum < "$d/FIG.DAT" | cut -c1-64)]:-?}
      [[ "$p" != "?" && "$p" == "$q" ]] || { mixed=$((mixed + 1)); fail "mixed figure: picture $p, parameters $q"; }
    fi
  fi
  [[ ! -e "$d/menu.ini" ]] || lines_ending_crlf "$d/menu.ini" 3 || fail "menu.ini not whole"
  [[ ! -e "$d/program.bat" ]] || lines_ending_crlf "$d/program.bat" 0 || fail "program.bat not whole"
  [[ ! -e "$d/indice.liv" ]] || lines_ending_crlf "$d/indice.liv" 5 || fail "indice.liv not whole"
  lines_ending_crlf "$d/LETFERMO.RES" 30 || fail "LETFERMO.RES not whole"
  [[ -L "$d/LETFERMO.RES" && "$(readlink "$d/LETFERMO.RES")" == LETFERMO.DAT ]] || fail "LETFERMO.RES is no longer the link"
  [[ ! -e "$d/stampante.txt" ]] || lines_ending_crlf "$d/stampante.txt" 0 || fail "a printed line torn"
}

disk="$work/disk"
fresh_disk "$disk" linked
kills=0 in_saves=0 after_record=0 writing=0 outside=0 ended=0 mixed=0 zombies=0 zombie_saves=0
declare -A per_scenario
started=$(now_ms)
while ((in_saves < target)); do
  scenario=$((RANDOM % ${#scenario_keys[@]}))
  delay_us=$(((RANDOM * 32768 + RANDOM) % (duration_ms[$scenario] * 1000)))
  # The program's parent never reaps it: once killed it stays a zombie until
  # that parent is ended, after the next start.
  rm -f "$work/pid"
  (cd "$disk" && TR5_DISPLAY=headless TR5_KEYS="$work/keys$scenario.txt" TR5_SNAPSHOTS="$work/snaps" \
    exec sh -c '"$@" >/dev/null 2>&1 & echo $! > "$0.part" && mv "$0.part" "$0"; exec sleep 600' \
    "$work/pid" "$bin/${scenario_program[$scenario]}") &
  holder=$!
  until [[ -s "$work/pid" ]]; do sleep 0.01; done
  pid=$(cat "$work/pid")
  sleep "$(printf '%d.%06d' $((delay_us / 1000000)) $((delay_us % 1000000)))"
  zombie=$((kills % 2))
  if [[ "$(state_of "$pid")" == Z ]]; then
    ended=$((ended + 1))
    zombie=0
  else
    kill -9 "$pid" 2>/dev/null || true
    until [[ "$(state_of "$pid")" == Z ]]; do sleep 0.01; done
    kills=$((kills + 1))
    left=$(ls -A "$disk" | grep -E "^\..+\.(tmp|pair)$pid-[0-9]+\$" || true)
    if grep -q "\.pair$pid-" <<<"$left"; then
      after_record=$((after_record + 1))
    elif [[ -n "$left" ]]; then
      writing=$((writing + 1))
    else
      outside=$((outside + 1))
    fi
    if [[ -n "$left" ]]; then
      in_saves=$((in_saves + 1))
      per_scenario[${scenario_name[$scenario]}]=$((${per_scenario[${scenario_name[$scenario]}]:-0} + 1))
      ((zombie == 0)) || zombie_saves=$((zombie_saves + 1))
    fi
  fi
  # The next start: with the killed program's number still answering, or reaped.
  if ((zombie)) && [[ "$(state_of "$pid")" == Z ]]; then zombies=$((zombies + 1)); else kill "$holder"; wait "$holder" 2>/dev/null || true; fi
  run_in "$disk" "$work/empty.txt" prevo
  check_disk "$disk"
  kill "$holder" 2>/dev/null || true
  wait "$holder" 2>/dev/null || true
  # A folder that has grown a long letter starts again from the shipped disk.
  if [[ -e "$disk/stampante.txt" ]] && (($(stat -c %s "$disk/stampante.txt") > 1000000)); then fresh_disk "$disk" linked; fi
done
seconds=$((($(now_ms) - started) / 1000))

echo "kill -9 sent to running programs: $kills (and $ended runs ended before their kill) in ${seconds}s"
echo "kills that landed in a save: $in_saves"
echo "  while files were written beside the old ones: $writing"
echo "  after a figure's record, before its renames were all done: $after_record"
for name in "${!per_scenario[@]}"; do echo "  $name: ${per_scenario[$name]}"; done
echo "kills elsewhere (starting, computing, printing, between saves): $outside"
echo "next starts while the killed program was a zombie: $zombies ($zombie_saves after a kill in a save)"
echo "mixed figures after the next start: $mixed"
echo "failed checks: $failures"
((failures == 0))
