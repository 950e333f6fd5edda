#!/usr/bin/env bash
# Makes the Debian packages (tr5, and tr5-window with the window and sound
# module) as the release preset builds them and checks them as Debian and a
# user would: their names, dependencies, hardening and lintian; made twice,
# in two build folders, to the same bytes; unpacked into a scratch root and
# run from an unrelated folder; the manual page and the desktop entry.
# With --install (CI, as root) also installs and removes them for real: tr5
# alone (a terminal-only install), then tr5-window beside it.
# Usage: scripts/package_test.sh [--install]
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
install=0
[[ ${1:-} == --install ]] && install=1
build=$root/build/package
again=$root/build/package-again
mkdir -p "$root/build"
scratch=$(mktemp -d "$root/build/package-checks.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
# The tools' own temporary files (lintian leaves some behind) go with ours.
mkdir "$scratch/tmp"
export TMPDIR=$scratch/tmp
. "$root/scripts/checks.sh"

# The packages as the release preset makes them (no test is built), from
# the same sources into a build folder of its own.
make_packages() {
  local dir=$1
  echo "== building the packages in $dir"
  cmake --preset release -S "$root" -B "$dir" >"$scratch/configure.log" 2>&1 ||
    { cat "$scratch/configure.log"; return 1; }
  cmake --build "$dir" --target installed_parts -j"$(nproc)" >"$scratch/build.log" 2>&1 ||
    { cat "$scratch/build.log"; return 1; }
  rm -f "$dir"/*.deb
  (cd "$dir" && cpack -G DEB) >"$scratch/cpack.log" 2>&1 || { cat "$scratch/cpack.log"; return 1; }
}
make_packages "$build" || exit 1
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
deb=$build/tr5_${version}_amd64.deb
window_deb=$build/tr5-window_${version}_amd64.deb
check "cpack makes tr5_${version}_amd64.deb" test -f "$deb"
check "cpack makes tr5-window_${version}_amd64.deb" test -f "$window_deb"
[[ -f $deb && -f $window_deb ]] || { checks_summary "package checks"; exit 1; }

# Reproducible: the same sources built again elsewhere give the same bytes.
make_packages "$again" || exit 1
for name in "tr5_${version}_amd64.deb" "tr5-window_${version}_amd64.deb"; do
  check "$name is the same from a second build" cmp -s "$build/$name" "$again/$name"
done
rm -rf "$again"

# What Debian looks at. tr5 alone is a terminal-only install: nothing of SDL
# or X11, not even through the libraries it needs.
depends=$(dpkg-deb -f "$deb" Depends)
window_depends=$(dpkg-deb -f "$window_deb" Depends)
echo "tr5 Depends: $depends"
echo "tr5-window Depends: $window_depends"
for lib in libc6 libstdc++6 libpng16-16 libncursesw6; do
  check "tr5 depends on $lib, as dpkg-shlibdeps found" grep -q "$lib" <<<"$depends"
done
check "tr5 depends on nothing of SDL or X11" test -z "$(grep -oE 'libsdl[^ ,]*|libx[^ ,]*' <<<"$depends")"
check "tr5 recommends tr5-window" test "$(dpkg-deb -f "$deb" Recommends)" == tr5-window
check "tr5-window depends on tr5 of its own version" grep -qF "tr5 (= $version)" <<<"$window_depends"
check "tr5-window depends on libsdl2-2.0-0, as dpkg-shlibdeps found" grep -q libsdl2-2.0-0 <<<"$window_depends"
names=$(sed 's/([^)]*)//g; s/|/,/g; s/,/ /g' <<<"$depends")
# shellcheck disable=SC2086 # one name a word
closure=$(apt-cache depends --recurse --no-recommends --no-suggests --no-conflicts --no-breaks --no-replaces \
  --no-enhances $names 2>/dev/null | grep -v '^ ' | sort -u)
check "the packages tr5 needs are known to apt" test -n "$closure"
pulled=$(grep -E '^(libsdl|libx11|libxcb|libxext|libwayland|x11-)' <<<"$closure" | tr '\n' ' ')
check "a terminal-only install pulls no SDL or X11 package:$pulled" test -z "$pulled"
lintian -E -L '>=pedantic' "$deb" "$window_deb" 2>&1 | grep -v "running with root privileges" | tee "$scratch/lintian.txt"
check "lintian, pedantic and experimental, says nothing that is not explained" test ! -s "$scratch/lintian.txt"

# Unpacked into a scratch root, which the run must leave as it was.
unpacked=$scratch/root
dpkg-deb -x "$deb" "$unpacked"
usr=$unpacked/usr
# The disk's programs, as the build lists them.
mapfile -t programs <"$build/disk_programs.txt"
check "the build lists the disk's programs" test "${#programs[@]}" -gt 0
for file in games/tr5 "${programs[@]/#/lib/tr5/}" \
  share/man/man6/tr5.6.gz share/applications/tr5.desktop share/doc/tr5/copyright share/doc/tr5/changelog.gz; do
  check "tr5 holds /usr/$file" test -f "$usr/$file"
done
check "tr5 holds no window module" test ! -e "$usr/lib/tr5/tr5_sdl.so"
window_tree=$scratch/window-root
dpkg-deb -x "$window_deb" "$window_tree"
for file in lib/tr5/tr5_sdl.so share/doc/tr5-window/copyright share/doc/tr5-window/changelog.gz; do
  check "tr5-window holds /usr/$file" test -f "$window_tree/usr/$file"
done
# Each binary with the distribution's hardening, and no .comment.
for binary in "$usr/games/tr5" "$usr"/lib/tr5/* "$window_tree/usr/lib/tr5/tr5_sdl.so"; do
  name=${binary##*/usr/}
  dynamic=$(readelf -dW "$binary")
  symbols=$(readelf --dyn-syms -W "$binary")
  check "$name binds now" grep -q BIND_NOW <<<"$dynamic"
  check "$name has read-only relocations" grep -q GNU_RELRO <<<"$(readelf -lW "$binary")"
  check "$name has the stack protector" grep -q __stack_chk_fail <<<"$symbols"
  check "$name has the fortified functions" grep -qE '__[a-z]+_chk' <<<"$symbols"
  check "$name has no .comment" test -z "$(readelf -SW "$binary" | grep -F .comment)"
  [[ $name == *.so ]] || check "$name is position-independent" grep -q "PIE" <<<"$dynamic"
done
check "the shipped disk is the checkout's disk/" diff -r "$root/disk" "$usr/share/tr5/disk"
for size in 48 128 256; do
  check "the icon is $size px" grep -q "$size x $size" <<<"$(file "$usr/share/icons/hicolor/${size}x${size}/apps/tr5.png")"
done
check "the changelog's last entry is this version" grep -q "^tr5 ($version)" <<<"$(gzip -dc "$usr/share/doc/tr5/changelog.gz")"
check "nothing installed refers to the checkout or the build" test -z "$(grep -rlF -e "$root" -e "$build" "$unpacked")"
check "the desktop entry is valid" desktop-file-validate "$usr/share/applications/tr5.desktop"
check "the desktop entry starts tr5 by its path" grep -q "^Exec=/usr/games/tr5 " "$usr/share/applications/tr5.desktop"
MANWIDTH=80 man --warnings -l "$usr/share/man/man6/tr5.6.gz" >"$scratch/man.txt" 2>"$scratch/man_warnings.txt"
check "the manual page renders" grep -q "HEADLESS RUNS" "$scratch/man.txt"
check "the manual page renders without warnings" test ! -s "$scratch/man_warnings.txt"
cat "$scratch/man_warnings.txt"
check "tr5 --version says $version" test "$("$usr/games/tr5" --version)" == "tr5 $version"

# A user's run, from an unrelated folder, through the menu, elemquiz, the
# printer and back to FINE. The disk is filled in XDG_DATA_HOME and nowhere else.
tree_before=$(cd "$unpacked" && find . -printf '%p %s %T@\n' | sort)
mkdir -p "$scratch/user/home" "$scratch/user/data" "$scratch/user/cwd/shots"
cp "$root/scripts/tour.keys" "$scratch/user/cwd/"
(cd "$scratch/user/cwd" && env HOME="$scratch/user/home" XDG_DATA_HOME="$scratch/user/data" TR5_KEYS=tour.keys \
  TR5_SNAPSHOTS=shots "$usr/games/tr5" --display headless --printer letter.txt >out.txt 2>err.txt)
check "the unpacked tr5 runs the tour to FINE" test $? -eq 0
cat "$scratch/user/cwd/err.txt"
check "elemquiz showed its title picture" grep -q '"mode": "graphics"' "$scratch/user/cwd/shots/elemquiz.json"
check "the menu came back" grep -q "Numero  5" "$scratch/user/cwd/shots/menu_again.json"
check "the farewell ended the run" grep -q "Grazie per aver usato" "$scratch/user/cwd/shots/final.json"
check "the letter was printed" test "$(lines_of "$scratch/user/cwd/letter.txt")" -eq 43
check "the disk folder was filled from the shipped disk" diff -r --exclude=menu.ini --exclude=program.bat \
  "$root/disk" "$scratch/user/data/tr5-disk"
check "the home folder was not touched" test -z "$(ls -A "$scratch/user/home")"
check "the unpacked tree was not touched" test "$(cd "$unpacked" && find . -printf '%p %s %T@\n' | sort)" == "$tree_before"
check "--help names the disk folder in use" grep -qF "Disk folder: $scratch/user/data/tr5-disk" \
  <<<"$(env XDG_DATA_HOME="$scratch/user/data" "$usr/games/tr5" --help)"

# Installed and removed for real: nothing stays but the user's disk folder.
# tr5 first alone, as a terminal-only server takes it, then the window
# module beside it, found where the layout puts it.
installed_files() { dpkg-deb --fsys-tarfile "$1" | tar -t | sed 's|^\./||'; }
if ((install)); then
  if [[ $(id -u) -ne 0 ]]; then
    echo "--install needs root" >&2
    failed=$((failed + 1))
  elif dpkg-query -W tr5 tr5-window >/dev/null 2>&1; then
    echo "tr5 or tr5-window is installed on this machine already: not installing over it" >&2
    failed=$((failed + 1))
  else
    dpkg -i "$deb" >"$scratch/dpkg.log" 2>&1
    check "dpkg -i installs tr5 alone" test $? -eq 0
    mkdir -p "$scratch/installed/home" "$scratch/installed/cwd/shots" "$scratch/installed/disk"
    cp "$root/scripts/tour.keys" "$scratch/installed/cwd/"
    (cd "$scratch/installed/cwd" && env -u XDG_DATA_HOME HOME="$scratch/installed/home" TR5_KEYS=tour.keys \
      TR5_SNAPSHOTS=shots /usr/games/tr5 --display headless --printer letter.txt >out.txt 2>err.txt)
    check "the installed tr5 runs the tour to FINE" test $? -eq 0
    user_disk=$scratch/installed/home/.local/share/tr5-disk
    check "the installed tr5 fills ~/.local/share/tr5-disk" test -f "$user_disk/program.bat"
    env DISPLAY=:99 /usr/games/tr5 --display window --disk "$scratch/installed/disk" >/dev/null 2>"$scratch/no-window.txt"
    check "a window asked of tr5 alone ends with status 2" test $? -eq 2
    check "and says that the window module is missing" grep -q "window and sound module" "$scratch/no-window.txt"
    cat "$scratch/no-window.txt"

    dpkg -i "$window_deb" >>"$scratch/dpkg.log" 2>&1
    check "dpkg -i installs tr5-window beside it" test $? -eq 0
    if command -v xvfb-run >/dev/null && command -v xdotool >/dev/null; then
      # The window opens (its title in the X server's list); a TERM then
      # ends tr5 with 128 + 15.
      xvfb-run -a env HOME="$scratch/installed/home" SDL_AUDIODRIVER=dummy bash -c '
        /usr/games/tr5 --display window --disk "$1" 2>"$2" &
        for _ in $(seq 300); do
          xdotool search --name "^TR 5 - menu" >/dev/null 2>&1 && break
          kill -0 $! 2>/dev/null || break
          sleep 0.1
        done
        xdotool search --name "^TR 5 - menu" >/dev/null 2>&1 || { kill $!; exit 1; }
        kill -TERM $!
        wait $!
        test $? -eq 143' _ "$scratch/installed/disk" "$scratch/window.txt"
      check "with tr5-window the installed tr5 opens its window" test $? -eq 0
      cat "$scratch/window.txt"
    else
      echo "no Xvfb or xdotool: the installed window is not tried" >&2
    fi

    dpkg -r tr5-window tr5 >>"$scratch/dpkg.log" 2>&1
    check "dpkg -r removes both packages" test $? -eq 0
    cat "$scratch/dpkg.log"
    left=
    while read -r path; do
      [[ -e /$path && ! -d /$path ]] && left+=" /$path"
    done < <(installed_files "$deb"; installed_files "$window_deb")
    for dir in /usr/lib/tr5 /usr/share/tr5 /usr/share/doc/tr5 /usr/share/doc/tr5-window; do
      [[ -e $dir ]] && left+=" $dir"
    done
    check "nothing of the packages is left:$left" test -z "$left"
    check "dpkg keeps nothing of them either" test -z "$(dpkg-query -W tr5 tr5-window 2>/dev/null)"
    check "the user's disk folder stays" test -f "$user_disk/LETFERMO.RES"
  fi
fi

checks_summary "package checks"
