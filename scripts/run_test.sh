#!/usr/bin/env bash
# ./run as a user meets it: the paths given to it are taken from the folder
# it is started in, a run leaves the checkout as it was, and a build shows
# its progress. Called by ./test once the dev build is there.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# Everything the runs write, their home and temporary folder too, stays in
# a scratch folder of the build, not in the user's home or /tmp.
mkdir -p "$root/build"
scratch=$(mktemp -d "$root/build/run-checks.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/home" "$scratch/tmp"
export HOME="$scratch/home" TMPDIR="$scratch/tmp" SDL_AUDIODRIVER=dummy
unset XDG_CONFIG_HOME XDG_CACHE_HOME XDG_DATA_HOME XDG_STATE_HOME XDG_RUNTIME_DIR
. "$root/scripts/checks.sh"
checkout_state() { git -C "$root" status --porcelain --ignored; }

# From a folder of the user's, with every path relative to it.
before=$(checkout_state)
mkdir -p "$scratch/here/shots" "$scratch/here/d"
cp "$root"/disk/* "$scratch/here/d/"
cp "$root/scripts/tour.keys" "$scratch/here/"
(cd "$scratch/here" && TR5_KEYS=tour.keys TR5_SNAPSHOTS=shots TR5_SOUND_LOG=tones.txt \
  "$root/run" --display headless --disk d --printer letter.txt >out.txt 2>err.txt)
check "./run from a folder of the user's ends with FINE" test $? -eq 0
check "the key script and the snapshots are the user's" test -f "$scratch/here/shots/menu_again.json"
check "the --disk folder is the user's" grep -q "Type addio.txt" "$scratch/here/d/program.bat"
check "the --printer file is the user's" test "$(lines_of "$scratch/here/letter.txt")" -eq 43
check "the sound log is the user's" test -s "$scratch/here/tones.txt"
check "the run leaves the checkout as it was" test "$(checkout_state)" == "$before"

# From the checkout itself: the snapshots still stay out of it.
(cd "$root" && TR5_KEYS="$scratch/here/tour.keys" XDG_DATA_HOME="$scratch/data" HOME="$scratch" \
  ./run --display headless --printer "$scratch/letter2.txt" >"$scratch/out2.txt" 2>"$scratch/err2.txt")
check "./run from the checkout ends with FINE" test $? -eq 0
check "a run from the checkout writes no snapshot there" test ! -e "$root/final.json"
check "it says where the snapshots went" grep -q "build/snapshots" "$scratch/err2.txt"
check "the run from the checkout leaves it as it was" test "$(checkout_state)" == "$before"
for name in menu elemquiz menu_again final; do rm -f "$root/build/snapshots/$name".{json,png}; done

# A build that has something to do says so as it goes.
touch "$root/tr5/src/main.cpp"
(cd "$scratch" && "$root/run" --version >out3.txt 2>err3.txt)
check "./run passes its options to tr5" grep -q "^tr5 [0-9]" "$scratch/out3.txt"
check "the build shows its progress" grep -q "%\] Building CXX object tr5/" "$scratch/err3.txt"
(cd "$scratch" && "$root/run" --version >out4.txt 2>err4.txt)
check "a build with nothing to do is quiet" test ! -s "$scratch/err4.txt"

# ./run --help names the browser's commands; the site's server says in one
# line that its port is taken, and fails.
(cd "$scratch" && "$root/run" --help >out5.txt 2>err5.txt)
check "./run --help names ./run --web [--port N]" grep -q -- "--web \[--port N\]" "$scratch/out5.txt"
read -r status err_lines traceback quiet < <(python3 -c 'import socket, subprocess, sys
s = socket.socket(); s.bind(("127.0.0.1", 0)); s.listen()
r = subprocess.run([sys.executable, sys.argv[1], str(s.getsockname()[1]), sys.argv[2]], capture_output=True, text=True, timeout=20)
print(r.returncode, len(r.stderr.splitlines()), int("Traceback" in r.stderr), int(r.stdout == ""))' \
  "$root/scripts/serve_site.py" "$scratch")
check "a port in use ends the site's server with a non-zero status" test "$status" -ne 0
check "and is said in one line, without a traceback, before any address" test "$err_lines.$traceback.$quiet" == "1.0.1"

checks_summary "run checks"
