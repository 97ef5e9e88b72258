#!/usr/bin/env bash
# Sets up, builds and then runs the quiz (./build.sh run) or all the tests (./build.sh test).
set -euo pipefail
cd "$(dirname "$0")"

packages=(build-essential cmake pkg-config libncurses-dev libsqlite3-dev libgtest-dev
          libgmock-dev libbenchmark-dev libvterm-dev)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  if [[ $(id -u) -eq 0 ]]; then
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
  else
    echo "Missing packages. Install them with:" >&2
    echo "  sudo apt-get install -y ${missing[*]}" >&2
    exit 1
  fi
fi

jobs=$(nproc)
case "${1:-run}" in
  run)
    cmake -S . -B build -DMYOLEX_TESTS=OFF -DMYOLEX_BENCH=OFF >/dev/null
    cmake --build build -j "$jobs" --target myolex question_bank
    cd build && exec ./myolex
    ;;
  test)
    cmake -S . -B build >/dev/null
    cmake --build build -j "$jobs"
    ctest --test-dir build --output-on-failure -j "$jobs"
    ;;
  *)
    echo "usage: ./build.sh [run|test]" >&2
    exit 2
    ;;
esac
