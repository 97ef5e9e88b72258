#!/usr/bin/env bash
# Sets up, builds and then runs the quiz (./build.sh run) or all the tests (./build.sh test), or
# builds the browser edition into build-web/site/ (./build.sh web; ./build.sh web serve also
# serves it on 127.0.0.1, port $MYOLEX_WEB_PORT or 8437; ./build.sh web test also tests the web
# device in Node), or the Debian package
# (./build.sh package: build-deb/myolex_VERSION_ARCH.deb), or the browser edition as a SCORM 1.2
# package for a learning platform (./build.sh scorm [BANK.dat]: build-web/myolex-scorm.zip).
# Each command installs the Debian packages it needs (on a machine without apt-get it says what it
# needs, and goes on when the tools are there) and configures the build for itself every time,
# so that running one never leaves the build folder set up wrongly for the other.
set -euo pipefail
cd "$(dirname "$0")"

# What the program needs, and what the tests need on top of it.
run_packages=(build-essential cmake pkg-config libsqlite3-dev)
test_packages=(libgtest-dev libgmock-dev libbenchmark-dev libvterm-dev mandoc man-db python3 libxml2-utils)
# The browser edition: the compiler, and npm for the pinned SQLite source.
web_packages=(emscripten)
# The Debian package: Debian's build flags and shared-library dependencies.
package_packages=(dpkg-dev file)

# What a Debian package gives, in general words, for a machine without apt-get.
describe() {
  case $1 in
    build-essential) echo "a C++20 compiler (GCC 10 or Clang 14 or later) and make" ;;
    cmake) echo "CMake 3.25 or later" ;;
    libsqlite3-dev) echo "SQLite 3 with its headers" ;;
    libgtest-dev) echo "GoogleTest" ;;
    libgmock-dev) echo "GoogleMock" ;;
    libbenchmark-dev) echo "Google Benchmark" ;;
    libvterm-dev) echo "libvterm" ;;
    man-db) echo "man" ;;
    python3) echo "Python 3" ;;
    emscripten) echo "Emscripten" ;;
    npm) echo "npm (Node.js)" ;;
    dpkg-dev) echo "dpkg-dev (the Debian package is built on Debian)" ;;
    *) echo "$1" ;;
  esac
}

# The commands that show a package's tools are there (none for a library: CMake finds it, or
# names the one it lacks).
commands_of() {
  case $1 in
    build-essential) echo "c++ make" ;;
    cmake | pkg-config | mandoc | python3 | npm | file) echo "$1" ;;
    man-db) echo man ;;
    emscripten) echo emcc ;;
    dpkg-dev) echo dpkg-buildflags ;;
  esac
}

# The words given, joined by commas.
joined() {
  local IFS=$'\t' all
  all="$*"
  echo "${all//$'\t'/, }"
}

# True when the command is there (for the compiler, any of its usual names).
have() {
  if [[ $1 == c++ ]]; then
    command -v c++ >/dev/null || command -v g++ >/dev/null || command -v clang++ >/dev/null
  else
    command -v "$1" >/dev/null
  fi
}

# Without apt-get: says what the build needs, and stops only when one of its tools is missing.
need_elsewhere() {
  local needed=() missing=() p c
  for p in "$@"; do
    needed+=("$(describe "$p")")
    for c in $(commands_of "$p"); do
      if ! have "$c"; then
        missing+=("$(describe "$p")")
        break
      fi
    done
  done
  echo "No apt-get here: this needs $(joined "${needed[@]}")." >&2
  ((${#missing[@]})) || return 0
  echo "Missing: $(joined "${missing[@]}")." >&2
  echo "On macOS: brew install cmake pkg-config sqlite (README.md, \"On macOS and Windows\", says more)." >&2
  exit 1
}

# Installs the missing ones of the given packages (as root), or names the one line that would.
need() {
  if ! command -v apt-get >/dev/null || ! command -v dpkg-query >/dev/null; then
    need_elsewhere "$@"
    return 0
  fi
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  ((${#missing[@]})) || return 0
  if [[ $(id -u) -eq 0 ]]; then
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
  else
    echo "Missing packages. Install them with:" >&2
    echo "  sudo apt-get install -y ${missing[*]}" >&2
    exit 1
  fi
}

jobs=$(nproc 2>/dev/null || sysctl -n hw.ncpu 2>/dev/null || echo 2)
# Homebrew keeps its SQLite out of the system's folders: CMake is told where it is.
if command -v brew >/dev/null && ! command -v apt-get >/dev/null; then
  for formula in sqlite; do
    if prefix=$(brew --prefix "$formula" 2>/dev/null) && [[ -d $prefix ]]; then
      export CMAKE_PREFIX_PATH="$prefix${CMAKE_PREFIX_PATH:+:$CMAKE_PREFIX_PATH}"
    fi
  done
fi
# The browser edition's site in build-web/site: the page from web/, the modules and the bank,
# the service worker told this build's files.
build_site() {
  need "${run_packages[@]}" "${web_packages[@]}"
  command -v npm >/dev/null || need npm
  command -v python3 >/dev/null || need python3
  # Debian's emscripten finds its optimizer's modules only through NODE_PATH.
  export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
  cmake/web/fetch-sqlite.sh build-web/sqlite
  # The bundled bank, made by the bank tool built for this machine.
  cmake -S . -B build-web/host -DMYOLEX_TESTS=OFF -DMYOLEX_BENCH=OFF -DMYOLEX_E2E=OFF >/dev/null
  cmake --build build-web/host -j "$jobs" --target question_bank
  # The quiz and the bank tool as WebAssembly modules.
  emcmake cmake -S . -B build-web/wasm -DCMAKE_BUILD_TYPE=Release \
    -DMYOLEX_SQLITE_DIR="$PWD/build-web/sqlite" >/dev/null
  cmake --build build-web/wasm -j "$jobs" --target myolex myolex-bank
  # The site: the page from web/, the modules and the bank.
  site=build-web/site
  rm -rf "$site" && mkdir -p "$site"
  if [[ -d web ]]; then cp -R web/. "$site/"; fi
  cp build-web/wasm/myolex.js build-web/wasm/myolex.wasm \
    build-web/wasm/myolex-bank.js build-web/wasm/myolex-bank.wasm build-web/host/Anatomy.dat "$site/"
  python3 tools/web/site.py worker "$site" >/dev/null
  python3 tools/web/site.py single "$site" build-web/myolex.html >/dev/null
  echo "The site is in $site: put the folder's files on any static web host."
  echo "The single file is build-web/myolex.html: open it from any folder."
}

case "${1:-run}" in
  run)
    need "${run_packages[@]}"
    cmake -S . -B build -DMYOLEX_TESTS=OFF -DMYOLEX_BENCH=OFF >/dev/null
    cmake --build build -j "$jobs" --target myolex question_bank
    cd build && exec ./myolex
    ;;
  test)
    need "${run_packages[@]}" "${test_packages[@]}"
    cmake -S . -B build -DMYOLEX_TESTS=ON -DMYOLEX_E2E=ON -DMYOLEX_BENCH=ON >/dev/null
    cmake --build build -j "$jobs"
    # A build that holds no test is a failure, not a pass.
    ctest --test-dir build --output-on-failure --no-tests=error -j "$jobs"
    ;;
  package)
    need "${run_packages[@]}" "${package_packages[@]}"
    # Installed under /usr, the C++ run-time shared, built with Debian's compiler and linker flags alone
    # (build type None, as Debian's own CMake packages are built: -O2 and the hardening flags).
    export DEB_BUILD_MAINT_OPTIONS=hardening=+all
    CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)" \
      LDFLAGS="$(dpkg-buildflags --get LDFLAGS)" \
      cmake -S . -B build-deb -DCMAKE_BUILD_TYPE=None -DCMAKE_INSTALL_PREFIX=/usr -DMYOLEX_PACKAGE=ON \
      -DMYOLEX_TESTS=OFF -DMYOLEX_BENCH=OFF >/dev/null
    cmake --build build-deb -j "$jobs"
    (cd build-deb && cpack -G DEB)
    ;;
  web)
    build_site
    if [[ ${2:-} == test ]]; then
      # The web device's waits and wake-ups, in Node.
      cmake --build build-web/wasm -j "$jobs" --target web_device_tests
      ctest --test-dir build-web/wasm --output-on-failure --no-tests=error
    fi
    if [[ ${2:-} == serve ]]; then
      port=${MYOLEX_WEB_PORT:-8437}
      echo "Serving it on http://127.0.0.1:$port/ (Ctrl+C ends)"
      exec python3 -m http.server --bind 127.0.0.1 --directory "build-web/site" "$port"
    fi
    ;;
  scorm)
    # ./build.sh scorm [BANK.dat] [--title=TEXT] [--mastery=N] [--study] [--questions=N]
    shift
    bank=
    options=()
    for arg in "$@"; do
      case $arg in
        --title=*) options+=(--title "${arg#--title=}") ;;
        --mastery=*) options+=(--mastery "${arg#--mastery=}") ;;
        --questions=*) options+=(--questions "${arg#--questions=}") ;;
        --study) options+=(--study) ;;
        -*) echo "usage: ./build.sh scorm [BANK.dat] [--title=TEXT] [--mastery=N] [--study] [--questions=N]" >&2; exit 2 ;;
        *) bank=$arg && [[ $bank == /* ]] || bank="$OLDPWD/$arg" ;;
      esac
    done
    [[ -z $bank || -f $bank ]] || { echo "./build.sh scorm: no bank $bank" >&2; exit 1; }
    build_site
    python3 tools/web/site.py scorm build-web/site "${bank:-build-web/host/Anatomy.dat}" \
      build-web/myolex-scorm.zip "${options[@]}"
    ;;
  *)
    echo "usage: ./build.sh [run|test|web [serve|test]|scorm [BANK.dat] [options]|package]" >&2
    exit 2
    ;;
esac
