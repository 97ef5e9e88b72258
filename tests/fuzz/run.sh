#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, address and undefined-behaviour sanitizers) in
# their own build directory and runs each for a bounded time on its corpus.
#
#   tests/fuzz/run.sh              every target for MYOLEX_FUZZ_SECONDS (default 60) seconds
#   tests/fuzz/run.sh csv          one target (csv, formats, store, keys or terminfo)
#   tests/fuzz/run.sh merge [T]    adds what a run found new to the committed corpus
#
# The committed corpus (tests/fuzz/corpus/<target>/, with the dictionary <target>.dict where
# there is one) is only read; new inputs go to a work
# copy in the build directory. A crash leaves its input in <build>/artifacts/<target>/: fix the
# fault, then add the input to the corpus as a regression case.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
build="${MYOLEX_FUZZ_BUILD:-$root/build-fuzz}"
seconds="${MYOLEX_FUZZ_SECONDS:-60}"
targets=(csv formats store keys terminfo)

mode=run
if [[ "${1:-}" == merge ]]; then
  mode=merge
  shift
fi
if (($#)); then targets=("$@"); fi

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DMYOLEX_FUZZ=ON -DMYOLEX_TESTS=OFF \
  -DMYOLEX_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)" --target "${targets[@]/#/fuzz_}"

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}"
status=0
for t in "${targets[@]}"; do
  corpus="$here/corpus/$t"
  work="$build/corpus/$t"
  artifacts="$build/artifacts/$t/"
  mkdir -p "$corpus" "$work" "$artifacts"
  if [[ $mode == merge ]]; then
    # Adds to the committed corpus only the work inputs that reach code it does not reach
    # (edges, not hit counts, so that the corpus stays small).
    "$build/tests/fuzz/fuzz_$t" -merge=1 -use_counters=0 "$corpus" "$work" 2>"$build/merge-$t.log"
    echo "fuzz_$t: corpus of $(ls "$corpus" | wc -l) files, $(cat "$corpus"/* | wc -c) bytes"
    continue
  fi
  dict=()
  if [[ -f "$here/$t.dict" ]]; then dict=(-dict="$here/$t.dict"); fi
  echo "fuzz_$t: $seconds s on $(ls "$corpus" | wc -l) corpus files"
  # The committed inputs first, each once (regressions), then the bounded run.
  if ! "$build/tests/fuzz/fuzz_$t" -runs=0 "$corpus" >"$build/fuzz-$t.log" 2>&1 ||
    ! "$build/tests/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$artifacts" "${dict[@]}" "$work" "$corpus" \
      >>"$build/fuzz-$t.log" 2>&1; then
    echo "fuzz_$t: FAILED (log: $build/fuzz-$t.log, input: $artifacts)" >&2
    tail -n 40 "$build/fuzz-$t.log" >&2
    status=1
    continue
  fi
  grep -E '^stat::number_of_executed_units|^stat::peak_rss_mb' "$build/fuzz-$t.log" |
    sed "s/^/fuzz_$t: /"
done
exit $status
