#!/usr/bin/env bash
# Host load of an idle program on the window (Xvfb) and the terminal (tmux):
#   measure_idle.sh BUILD_DIR [SECONDS]
# prints user + system CPU seconds and the share of one core for each case.
set -euo pipefail
bin="$1/bin/display_idle_bench"
secs="${2:-60}"
out="$(mktemp -d)"
report() { # name file
  read -r user sys < "$2"
  awk -v n="$1" -v u="$user" -v s="$sys" -v t="$secs" \
    'BEGIN { printf "%-16s user %.2f s  system %.2f s  %.2f %% of a core\n", n, u, s, 100 * (u + s) / t }'
}
for mode in wait poll; do
  xvfb-run -a -s "-screen 0 1600x1200x24" env TR5_DISPLAY=window SDL_AUDIODRIVER=dummy \
    /usr/bin/time -f "%U %S" -o "$out/window-$mode" "$bin" "$mode" "$secs" >/dev/null 2>&1 || true
  report "window $mode" "$out/window-$mode"
  sock="tr5idle$$"
  tmux -L "$sock" -f /dev/null new-session -d -x 80 -y 25 \
    "TERM=tmux-256color TR5_DISPLAY=terminal /usr/bin/time -f '%U %S' -o '$out/terminal-$mode' '$bin' $mode $secs"
  while tmux -L "$sock" has-session 2>/dev/null; do sleep 1; done
  report "terminal $mode" "$out/terminal-$mode"
done
rm -rf "$out"
