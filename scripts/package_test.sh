#!/usr/bin/env bash
# Makes the Debian package from a Release build and checks it as Debian and
# a user would: its name, dependencies and lintian; unpacked into a scratch
# root and run from an unrelated folder; its manual page and desktop entry.
# With --install (CI, as root) also installs and removes it for real.
# Usage: scripts/package_test.sh [--install]
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
install=0
[[ ${1:-} == --install ]] && install=1
build=$root/build/package
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# The tools' own temporary files (lintian leaves some behind) go with ours.
mkdir "$scratch/tmp"
export TMPDIR=$scratch/tmp
. "$root/scripts/checks.sh"

# The package holds no test, so none is built.
echo "== building the package in $build"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON >"$scratch/configure.log" 2>&1 ||
  { cat "$scratch/configure.log"; exit 1; }
cmake --build "$build" --target installed_parts -j"$(nproc)" >"$scratch/build.log" 2>&1 ||
  { cat "$scratch/build.log"; exit 1; }
rm -f "$build"/*.deb
(cd "$build" && cpack -G DEB) >"$scratch/cpack.log" 2>&1 || { cat "$scratch/cpack.log"; exit 1; }
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
deb=$build/tr5_${version}_amd64.deb
check "cpack makes tr5_${version}_amd64.deb" test -f "$deb"
[[ -f $deb ]] || { checks_summary "package checks"; exit 1; }

# What Debian looks at.
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for lib in libc6 libstdc++6 libpng16-16 libncursesw6 libsdl2-2.0-0; do
  check "the package depends on $lib, as dpkg-shlibdeps found" grep -q "$lib" <<<"$depends"
done
lintian --fail-on error "$deb" 2>&1 | grep -v "running with root privileges" | tee "$scratch/lintian.txt"
check "lintian finds no error" test "${PIPESTATUS[0]}" -eq 0

# Unpacked into a scratch root, which the run must leave as it was.
unpacked=$scratch/root
dpkg-deb -x "$deb" "$unpacked"
usr=$unpacked/usr
# The disk's programs, as the build lists them.
mapfile -t programs <"$build/disk_programs.txt"
check "the build lists the disk's programs" test "${#programs[@]}" -gt 0
for file in games/tr5 "${programs[@]/#/lib/tr5/}" \
  lib/tr5/tr5_sdl.so share/man/man6/tr5.6.gz share/applications/tr5.desktop share/doc/tr5/copyright \
  share/doc/tr5/changelog.gz; do
  check "the package holds /usr/$file" test -f "$usr/$file"
done
check "the shipped disk is the checkout's disk/" diff -r "$root/disk" "$usr/share/tr5/disk"
for size in 48 128 256; do
  check "the icon is $size px" grep -q "$size x $size" <<<"$(file "$usr/share/icons/hicolor/${size}x${size}/apps/tr5.png")"
done
check "the changelog's last entry is this version" grep -q "^tr5 ($version)" <<<"$(gzip -dc "$usr/share/doc/tr5/changelog.gz")"
check "nothing installed refers to the checkout or the build" test -z "$(grep -rlF -e "$root" -e "$build" "$unpacked")"
check "the desktop entry is valid" desktop-file-validate "$usr/share/applications/tr5.desktop"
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
if ((install)); then
  if [[ $(id -u) -ne 0 ]]; then
    echo "--install needs root" >&2
    failed=$((failed + 1))
  elif dpkg-query -W tr5 >/dev/null 2>&1; then
    echo "tr5 is installed on this machine already: not installing over it" >&2
    failed=$((failed + 1))
  else
    dpkg -i "$deb" >"$scratch/dpkg.log" 2>&1
    check "dpkg -i installs the package" test $? -eq 0
    mkdir -p "$scratch/installed/home" "$scratch/installed/cwd/shots"
    cp "$root/scripts/tour.keys" "$scratch/installed/cwd/"
    (cd "$scratch/installed/cwd" && env -u XDG_DATA_HOME HOME="$scratch/installed/home" TR5_KEYS=tour.keys \
      TR5_SNAPSHOTS=shots /usr/games/tr5 --display headless --printer letter.txt >out.txt 2>err.txt)
    check "the installed tr5 runs the tour to FINE" test $? -eq 0
    user_disk=$scratch/installed/home/.local/share/tr5-disk
    check "the installed tr5 fills ~/.local/share/tr5-disk" test -f "$user_disk/program.bat"
    dpkg -r tr5 >>"$scratch/dpkg.log" 2>&1
    check "dpkg -r removes the package" test $? -eq 0
    cat "$scratch/dpkg.log"
    left=
    while read -r path; do
      [[ -e /$path && ! -d /$path ]] && left+=" /$path"
    done < <(dpkg-deb --fsys-tarfile "$deb" | tar -t | sed 's|^\./||')
    for dir in /usr/lib/tr5 /usr/share/tr5 /usr/share/doc/tr5; do [[ -e $dir ]] && left+=" $dir"; done
    check "nothing of the package is left:$left" test -z "$left"
    check "dpkg keeps nothing of it either" test -z "$(dpkg-query -W tr5 2>/dev/null)"
    check "the user's disk folder stays" test -f "$user_disk/LETFERMO.RES"
  fi
fi

checks_summary "package checks"
