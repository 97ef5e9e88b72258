#!/usr/bin/env bash
# The browser tests: headless Chromium (Debian's) over the site that ./build.sh web built in
# build-web/site, in its test build (made here in build-web/test-site), with puppeteer-core from
# the lock file. The native build of ./build.sh web (build-web/host) makes the fixture banks and
# runs the terminal edition for the comparison. Screenshots go to build-web/screenshots/.
set -euo pipefail
cd "$(dirname "$0")"
top=$(cd ../.. && pwd)

missing=()
for p in chromium tmux; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
command -v npm >/dev/null || missing+=(npm)
if ((${#missing[@]})); then
  if [[ $(id -u) -ne 0 ]]; then
    echo "Missing packages. Install them with:  sudo apt-get install -y ${missing[*]}" >&2
    exit 1
  fi
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# puppeteer-core exactly as the lock file has it; no install scripts run.
if ! cmp -s package-lock.json node_modules/.myolex-lock.json 2>/dev/null; then
  npm ci --ignore-scripts --no-audit --no-fund --loglevel=error
  cp package-lock.json node_modules/.myolex-lock.json
fi

[[ -f $top/build-web/site/myolex.wasm ]] || { echo "No site in build-web/site: run ./build.sh web first" >&2; exit 1; }
# The site's test build, with the hooks the tests read (the shipped site has none).
node test-site.mjs "$top/build-web/site" "$top/build-web/test-site"
native=${MYOLEX_NATIVE:-$top/build-web/host}
if [[ ! -f $native/CMakeCache.txt ]]; then
  cmake -S "$top" -B "$native" -DMYOLEX_TESTS=OFF -DMYOLEX_BENCH=OFF -DMYOLEX_E2E=OFF >/dev/null
fi
cmake --build "$native" -j "$(nproc)" --target myolex myolex-bank >/dev/null

export MYOLEX_NATIVE=$native MYOLEX_SITE=$top/build-web/test-site MYOLEX_SHOTS=$top/build-web/screenshots
# One file after the other: the page/module contract (no browser), the page over a stand-in
# module, then the built site.
node --test contract.test.mjs
node --test page.test.mjs
node --test quiz.test.mjs
node --test study.test.mjs
node --test devices.test.mjs
