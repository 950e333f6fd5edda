#!/usr/bin/env bash
# Installs the Debian packages a command needs, or says which line would.
# Usage: scripts/deps.sh run|test|web|package
set -euo pipefail

build_packages=(cmake g++ make pkg-config libpng-dev libgtest-dev libbenchmark-dev libsdl2-dev libncurses-dev zlib1g-dev libchafa-dev nlohmann-json3-dev)
test_packages=(clang libclang-rt-14-dev libx11-dev xvfb xauth xdotool xterm kitty mlterm x11-apps sox tmux)
# The disk in a browser: the compiler to WebAssembly, and the browser and
# Node.js that its tests drive (Chromium and Firefox ESR).
web_packages=(emscripten chromium firefox-esr nodejs python3)
# Making the Debian package and checking it as Debian would.
package_packages=(dpkg-dev fakeroot file lintian desktop-file-utils man-db)

wanted=("${build_packages[@]}")
case "${1:-run}" in
  test) wanted+=("${test_packages[@]}") ;;
  web)
    wanted+=("${web_packages[@]}")
    # A Node.js from elsewhere brings its own npm, which Debian's would clash with.
    command -v npm >/dev/null || wanted+=(npm)
    ;;
  package) wanted+=("${package_packages[@]}") ;;
esac

missing=()
for p in "${wanted[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

if [[ $(id -u) -eq 0 ]]; then
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
elif command -v sudo >/dev/null && sudo -n true 2>/dev/null; then
  sudo apt-get update -qq
  sudo DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
else
  echo "Missing Debian packages. Install them with:" >&2
  echo "  sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi
