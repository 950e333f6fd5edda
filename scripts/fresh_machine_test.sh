#!/usr/bin/env bash
# ./test as new users meet it, each pass in a fresh clone of the checkout's
# HEAD with an empty new home and a clean environment:
#   private  as root, in a folder of mode 700 whose path has blanks
#   user     as a plain user (made with useradd if missing, removed after)
#   clang    built by clang++ with warnings as errors (./test --clang)
#   werror   built by g++ with warnings as errors (./test --werror)
# Each must pass and leave its home as it was (empty); /tmp must be as it
# was once the passes are over (they share it, so it is looked at after
# them all; a plain user's leftovers are told apart by their owner).
# Usage (as root): scripts/fresh_machine_test.sh [--serial] [PASS...]
# The passes run side by side unless --serial or the machine has fewer
# than 8 cores.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/checks.sh"
[[ $(id -u) -eq 0 ]] || { echo "fresh machine passes: run as root" >&2; exit 2; }

serial=0
passes=()
for arg in "$@"; do
  case "$arg" in
    --serial) serial=1 ;;
    private | user | clang | werror) passes+=("$arg") ;;
    *) echo "usage: scripts/fresh_machine_test.sh [--serial] [private|user|clang|werror]..." >&2; exit 2 ;;
  esac
done
((${#passes[@]})) || passes=(private user clang werror)
(($(nproc) >= 8)) || serial=1
user=tr5-fresh
head=$(git -C "$root" rev-parse HEAD)

# Everything the passes make lies in one folder, removed at the end. A plain
# user must be able to enter it, so it is not in the checkout when a folder
# above that is closed to others (root's home); then it is in /var/tmp, out
# of the /tmp that is checked.
others_can_enter() {
  local dir
  dir=$(realpath "$1")
  while :; do
    [[ $(stat -c %A "$dir") == ?????????[xt] ]] || return 1
    [[ $dir == / ]] && return 0
    dir=$(dirname "$dir")
  done
}
mkdir -p "$root/build"
if others_can_enter "$root/build"; then
  work=$(mktemp -d "$root/build/fresh-machine.XXXXXX")
else
  work=$(mktemp -d /var/tmp/tr5-fresh-machine.XXXXXX)
fi
chmod 755 "$work"
made_user=0
cleanup() {
  rm -rf "$work"
  if ((made_user)); then userdel "$user" 2>/dev/null; fi
}
trap cleanup EXIT

# What a test can leave in /tmp: its own folders and files, and the sockets
# of the X servers it starts; the folders other programs keep there are theirs.
tmp_listing() {
  find /tmp /tmp/.X11-unix /tmp/.ICE-unix -mindepth 1 -maxdepth 1 -printf '%y %u %p\n' 2>/dev/null | sort -u
}
home_listing() { find "$1" -mindepth 1 -printf '%y %p\n' | sort; }

# A fresh clone of HEAD in $1, owned by $2.
clone() {
  # its own copies of the objects: a link would hand the checkout's to $2
  git clone --quiet --no-hardlinks --no-checkout "$root" "$1" && git -C "$1" checkout --quiet "$head" && chown -R "$2:" "$1"
}

# Runs ./test ARGS in the checkout $2 as user $1 with the empty home $3, in
# the environment of a new login; says whether it passed and left the home
# as it was.
run_test() {
  local who=$1 checkout=$2 home=$3 log=$4
  shift 4
  local before
  before=$(home_listing "$home")
  (cd "$checkout" && runuser -u "$who" -- env -i PATH=/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin HOME="$home" \
    USER="$who" LOGNAME="$who" SHELL=/bin/bash LANG=C.UTF-8 ./test "$@") >"$log" 2>&1
  local status=$?
  local after
  after=$(home_listing "$home")
  if [[ $after != "$before" ]]; then
    echo "the home $home was written:" >>"$log"
    diff <(echo "$before") <(echo "$after") >>"$log"
    status=1
  fi
  return $status
}

pass_private() {
  local dir="$work/private/a folder of its own"
  mkdir -p "$dir" "$work/private/home" && chmod 700 "$dir" "$work/private/home"
  clone "$dir/tr5 disk" root && run_test root "$dir/tr5 disk" "$work/private/home" "$work/private.log"
}

pass_user() {
  mkdir -p "$work/user/home" "$work/user/code"
  chown "$user:" "$work/user/home" "$work/user/code" && chmod 700 "$work/user/home"
  clone "$work/user/code/tr5" "$user" && run_test "$user" "$work/user/code/tr5" "$work/user/home" "$work/user.log"
  local status=$?
  local left
  left=$(find /tmp -mindepth 1 -user "$user" 2>/dev/null)
  if [[ -n $left ]]; then
    echo "the plain user left in /tmp: $left" >>"$work/user.log"
    status=1
  fi
  return $status
}

pass_with_flag() {
  local name=$1 flag=$2
  mkdir -p "$work/$name/home" && chmod 700 "$work/$name/home"
  clone "$work/$name/tr5" root && run_test root "$work/$name/tr5" "$work/$name/home" "$work/$name.log" "$flag"
}
pass_clang() { pass_with_flag clang --clang; }
pass_werror() { pass_with_flag werror --werror; }

# The packages are installed once, as root, before any pass needs them.
"$root/scripts/deps.sh" test || exit 1
if [[ " ${passes[*]} " == *" user "* ]] && ! id "$user" >/dev/null 2>&1; then
  useradd --no-create-home --shell /usr/sbin/nologin "$user" && made_user=1
fi
tmp_before=$(tmp_listing)
declare -A pids status
for pass in "${passes[@]}"; do
  echo "== fresh machine: $pass"
  if ((serial)); then
    "pass_$pass"
    status[$pass]=$?
  else
    "pass_$pass" &
    pids[$pass]=$!
  fi
done
for pass in "${!pids[@]}"; do
  wait "${pids[$pass]}"
  status[$pass]=$?
done
for pass in "${passes[@]}"; do
  [[ ${status[$pass]} -eq 0 ]] || { echo "--- $pass (last lines of its log)"; tail -n 40 "$work/$pass.log"; }
  check "./test passes on a fresh machine: $pass, leaving its home as it was" test "${status[$pass]}" -eq 0
done
# What the passes left is what is there now and was not before; what other
# programs of the machine tidied away meanwhile is theirs.
tmp_left=$(comm -13 <(echo "$tmp_before") <(tmp_listing))
[[ -z $tmp_left ]] || printf 'left in /tmp:\n%s\n' "$tmp_left"
check "/tmp is as it was before the passes" test -z "$tmp_left"
checks_summary "fresh machine passes"
