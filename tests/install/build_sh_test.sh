#!/usr/bin/env bash
# build_sh_test.sh BUILD_SH: build.sh on a machine without apt-get and dpkg (a PATH that holds
# every other command of this one): with CMake missing it names what it needs and what is missing
# and stops with status 1; with a stand-in CMake it says what it needs and goes on, configures,
# builds and starts the quiz.
set -uo pipefail
build_sh=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
fail() {
  echo "FAILED  $1"
  status=1
}

# The commands of this machine, apt-get, dpkg and CMake left out.
mkdir "$work/bin"
for dir in /usr/local/bin /usr/bin /bin; do
  for cmd in "$dir"/*; do
    name=${cmd##*/}
    case $name in apt* | dpkg* | cmake) continue ;; esac
    [[ -x $cmd && ! -e $work/bin/$name ]] && ln -s "$cmd" "$work/bin/$name"
  done
done
# build.sh works in its own folder: a copy in one of its own.
mkdir "$work/tree"
cp "$build_sh" "$work/tree/build.sh"

out=$(PATH="$work/bin" bash "$work/tree/build.sh" run 2>&1)
code=$?
[[ $code -eq 1 ]] || fail "without CMake: status $code, expected 1"
[[ $out == *"No apt-get here: this needs a C++20 compiler"*"CMake 3.25 or later"*"SQLite 3"* ]] ||
  fail "without CMake: the needs are named"
[[ $out == *"Missing: CMake 3.25 or later."* ]] || fail "without CMake: the missing one is named"
[[ $out == *"brew install"* ]] || fail "without CMake: the way to get it on macOS is named"
[[ -e $work/tree/build ]] && fail "without CMake: nothing is built"
[[ $status -eq 0 ]] || printf '%s\n' "$out"

# A stand-in CMake that makes a stand-in quiz: build.sh must go on to it.
cat >"$work/bin/cmake" <<'CMAKE'
#!/bin/sh
echo "cmake $*" >>"$CMAKE_LOG"
mkdir -p build && printf '#!/bin/sh\necho "the quiz started"\n' >build/myolex && chmod +x build/myolex
CMAKE
chmod +x "$work/bin/cmake"
out=$(PATH="$work/bin" CMAKE_LOG="$work/cmake.log" bash "$work/tree/build.sh" run 2>&1)
code=$?
[[ $code -eq 0 ]] || fail "with the tools there: status $code, expected 0"
[[ $out == *"No apt-get here: this needs"* && $out != *"Missing"* ]] || fail "with the tools there: the needs are said, nothing missing"
[[ $out == *"the quiz started" ]] || fail "with the tools there: the quiz is started"
grep -q -- "-S . -B build" "$work/cmake.log" && grep -q -- "--build build" "$work/cmake.log" ||
  fail "with the tools there: configured and built"
[[ $status -eq 0 ]] || printf '%s\n' "$out"
exit $status
