#!/usr/bin/env bash
# The project's JavaScript checked as its C++ is by clang-format: ESLint's rules
# (eslint.config.mjs) and Prettier's format (.prettierrc.json at the top), with both tools from
# this folder's lock file. ./lint.sh --fix rewrites the files in Prettier's format instead.
set -euo pipefail
cd "$(dirname "$0")"
if ! cmp -s package-lock.json node_modules/.myolex-lock.json 2>/dev/null; then
  npm ci --ignore-scripts --no-audit --no-fund --loglevel=error
  cp package-lock.json node_modules/.myolex-lock.json
fi
bin=$PWD/node_modules/.bin
cd ../..
files=(web/*.js tests/web/*.mjs tests/web/*.js tests/web/fake/*.js tests/editions/*.mjs tests/editions/lms/*.js
  bench/web/*.mjs src/console/web/entry.js)
if [[ ${1:-} == --fix ]]; then
  "$bin/prettier" --log-level warn --write "${files[@]}"
else
  "$bin/prettier" --check --log-level warn "${files[@]}"
fi
"$bin/eslint" --config tests/web/eslint.config.mjs --max-warnings 0 "${files[@]}"
