#!/usr/bin/env bash
# The SCORM 1.2 package and the page's platform code: in Node (the run-time code on stand-ins,
# the manifest by xmllint against the SCORM 1.2 schemas), then in headless Chromium with
# scorm-again as the platform. Needs ./build.sh scorm first (and tests/web/run.sh's packages).
# The schemas and the platform come from the lock file here.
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
export MYOLEX_SITE=$top/build-web/site
node --test scorm.test.mjs package.test.mjs
