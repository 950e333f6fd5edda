# Sourced by ./run and scripts/web.sh: a build's own lines go to a log, its
# progress to standard error, on one line in a terminal.
# Usage: some_build 2>&1 | show_progress LOG "Building the disk in FOLDER:"
show_progress() {
  local log=$1 title=$2 line shown=0
  while IFS= read -r line; do
    printf '%s\n' "$line" >>"$log"
    [[ $line =~ ^\[\ *[0-9]+%\]\ (Building|Linking) ]] || continue
    if ((shown == 0)); then echo "$title" >&2; fi
    shown=1
    if [[ -t 2 ]]; then
      printf '\r\033[K%s' "${line:0:$((${COLUMNS:-80} - 1))}" >&2
    else
      printf '%s\n' "$line" >&2
    fi
  done
  if ((shown == 1)) && [[ -t 2 ]]; then printf '\r\033[K' >&2; fi
  return 0
}
