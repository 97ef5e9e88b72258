#!/usr/bin/env bash
# The browser edition's other forms: in Node, the page's platform code on stand-ins and the SCORM
# package's manifest by xmllint against the SCORM 1.2 schemas; then in headless Chromium (one
# browser) the package under scorm-again's SCORM 1.2 API, the site offline and installable, and
# the single file from a folder. Needs ./build.sh web and ./build.sh scorm first, and
# tests/web/run.sh's packages (puppeteer-core). The schemas and the platform come from the lock
# file here.
set -euo pipefail
cd "$(dirname "$0")"
top=$(cd ../.. && pwd)

command -v xmllint >/dev/null || {
  if [[ $(id -u) -ne 0 ]]; then
    echo "Missing packages. Install them with:  sudo apt-get install -y libxml2-utils" >&2
    exit 1
  fi
  apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq libxml2-utils
}
if ! cmp -s package-lock.json node_modules/.myolex-lock.json 2>/dev/null; then
  npm ci --ignore-scripts --no-audit --no-fund --loglevel=error
  cp package-lock.json node_modules/.myolex-lock.json
fi
[[ -f $top/build-web/myolex-scorm.zip ]] || { echo "No build-web/myolex-scorm.zip: run ./build.sh scorm first" >&2; exit 1; }
[[ -f $top/build-web/myolex.html ]] || { echo "No build-web/myolex.html: run ./build.sh web first" >&2; exit 1; }
[[ -d ../web/node_modules/puppeteer-core ]] || { echo "No puppeteer-core: run tests/web/run.sh first" >&2; exit 1; }
export MYOLEX_SITE=$top/build-web/site MYOLEX_NATIVE=${MYOLEX_NATIVE:-$top/build-web/host}
cmake --build "$MYOLEX_NATIVE" -j "$(nproc)" --target myolex-bank >/dev/null
node --test scorm.test.mjs package.test.mjs
node --test browser.test.mjs
