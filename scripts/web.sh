#!/usr/bin/env bash
# The disk in a browser: builds the site (build/web/site) and serves it, or
# runs its browser tests or its benchmark (figures printed).
# Usage: scripts/web.sh serve [--port N] | test | bench
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh web
source scripts/build_progress.sh

# Runs a build with its progress shown; its lines go to the log, all of
# them to standard error if it fails.
built_with_progress() {
  local log=$1 title=$2
  shift 2
  set +e
  "$@" 2>&1 | show_progress "$log" "$title"
  local built=${PIPESTATUS[0]}
  set -e
  if ((built != 0)); then
    cat "$log" >&2
    exit "$built"
  fi
}

# The native build the page is compared with, which also draws the app's icons.
build_native() {
  mkdir -p build/dev
  local log=build/dev/web-native.log
  : >"$log"
  built_with_progress "$log" "Building the native disk in build/dev:" cmake --preset dev
  built_with_progress "$log" "Building the native disk in build/dev:" cmake --build --preset dev -j"$(nproc)" "$@"
}

build_site() {
  build_native --target tr5_icon
  mkdir -p build
  local log=build/web-build.log
  : >"$log"
  built_with_progress "$log" "Building the disk for a browser in build/web:" cmake --preset web
  built_with_progress "$log" "Building the disk for a browser in build/web:" cmake --build --preset web -j"$(nproc)"
}

# puppeteer-core, driving Debian's chromium and firefox-esr (it downloads no browser).
test_tools() {
  if [[ ! -d web/tests/node_modules/puppeteer-core ]] ||
     [[ web/tests/package-lock.json -nt web/tests/node_modules/.package-lock.json ]]; then
    (cd web/tests && npm ci --no-audit --no-fund --loglevel=error)
  fi
}

case "${1:-}" in
  serve)
    port=8080
    shift
    while [[ $# -gt 0 ]]; do
      case "$1" in
        --port) port=${2:-}; shift ;;
        [0-9]*) port=$1 ;;
        *) echo "usage: ./run --web [--port N] | ./run --web --bench" >&2; exit 2 ;;
      esac
      shift
    done
    if ! [[ $port =~ ^[0-9]+$ ]] || ((port < 1 || port > 65535)); then
      echo "./run --web: the port must be a number from 1 to 65535, not '$port'" >&2
      exit 2
    fi
    build_site
    exec python3 scripts/serve_site.py "$port" build/web/site
    ;;
  test)
    build_site
    ctest --preset web
    build_native
    test_tools
    # The browsers' homes (their downloads, settings and caches) and every
    # temporary folder of the tests stay in the build folder, not in the
    # user's home or /tmp.
    scratch=$(mktemp -d "$PWD/build/web/browser-tests.XXXXXX")
    trap 'rm -rf "$scratch"' EXIT
    mkdir "$scratch/home" "$scratch/tmp"
    export HOME=$scratch/home TMPDIR=$scratch/tmp
    unset XDG_CONFIG_HOME XDG_CACHE_HOME XDG_DATA_HOME XDG_STATE_HOME
    # One browser at a time: each file starts its own. Chromium, then Firefox ESR.
    concurrency=()
    if node --help | grep -q -- --test-concurrency; then concurrency=(--test-concurrency=1); fi
    cd web/tests
    status=0
    for browser in chromium firefox; do
      echo "Browser tests in $browser:"
      TR5_BROWSER=$browser node --test "${concurrency[@]}" || status=1
    done
    exit "$status"
    ;;
  bench)
    build_site
    # The native kernels the page is measured against, in the same run.
    build_native
    test_tools
    cd web/tests && exec node bench.mjs
    ;;
  *)
    echo "usage: scripts/web.sh serve [--port N] | test | bench" >&2
    exit 2
    ;;
esac
