#!/usr/bin/env bash
# Our FSRS scheduler against ts-fsrs (exactly as package-lock.json has it; no install scripts run),
# with the replay program of build/ (or $MYOLEX_FSRS_REPLAY).
set -euo pipefail
cd "$(dirname "$0")"
command -v npm >/dev/null || { echo "npm is missing: apt-get install -y npm" >&2; exit 1; }
if ! cmp -s package-lock.json node_modules/.myolex-lock.json 2>/dev/null; then
  npm ci --ignore-scripts --no-audit --no-fund --loglevel=error
  cp package-lock.json node_modules/.myolex-lock.json
fi
export MYOLEX_FSRS_REPLAY=${MYOLEX_FSRS_REPLAY:-$(cd ../.. && pwd)/build/tests/study/myolex_fsrs_replay}
node --test ./*.test.mjs
