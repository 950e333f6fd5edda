#!/usr/bin/env bash
# The disk in a browser: builds the site (build/web/site) and serves it, or
# runs its browser tests or its benchmark (figures printed).
# Usage: scripts/web.sh serve [PORT] | test | bench
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh web

build_site() {
  mkdir -p build
  local log=build/web-build.log
  if ! { cmake --preset web && cmake --build --preset web -j"$(nproc)"; } >"$log" 2>&1; then
    cat "$log" >&2
    exit 1
  fi
}

# The native programs the page is compared with.
build_native() {
  cmake --preset dev >/dev/null
  cmake --build --preset dev -j"$(nproc)" >/dev/null
}

# puppeteer-core, driving Debian's chromium (it downloads no browser).
test_tools() {
  if [[ ! -d web/tests/node_modules/puppeteer-core ]] ||
     [[ web/tests/package-lock.json -nt web/tests/node_modules/.package-lock.json ]]; then
    (cd web/tests && npm ci --no-audit --no-fund --loglevel=error)
  fi
}

case "${1:-}" in
  serve)
    build_site
    port=${2:-8080}
    echo "The disk in a browser: http://127.0.0.1:$port/"
    exec python3 -m http.server "$port" --bind 127.0.0.1 --directory build/web/site
    ;;
  test)
    build_site
    ctest --preset web
    build_native
    test_tools
    # One browser at a time: each file starts its own.
    concurrency=()
    if node --help | grep -q -- --test-concurrency; then concurrency=(--test-concurrency=1); fi
    cd web/tests && exec node --test "${concurrency[@]}"
    ;;
  bench)
    build_site
    # The native kernels the page is measured against, in the same run.
    build_native
    test_tools
    cd web/tests && exec node bench.mjs
    ;;
  *)
    echo "usage: scripts/web.sh serve [PORT] | test | bench" >&2
    exit 2
    ;;
esac
