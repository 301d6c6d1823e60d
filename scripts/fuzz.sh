#!/usr/bin/env bash
# Builds the fuzzer with clang-14 in build-fuzz/ and runs it on the seed
# corpus for a number of seconds (default 60). Further arguments go to
# libFuzzer. New inputs go to build-fuzz/corpus, so fuzz/corpus stays as
# committed; a crash leaves its reproducer in build-fuzz/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
shift || true
CC=clang-14 CXX=clang++-14 cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTOLVEX_FUZZ=ON -DTOLVEX_TESTS=OFF >/dev/null
cmake --build build-fuzz -j "$(( $(nproc) < 8 ? $(nproc) : 8 ))" --target tolvex-fuzz fuzz-corpus
mkdir -p build-fuzz/corpus
cd build-fuzz
ASAN_OPTIONS="detect_leaks=1:abort_on_error=1" UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
  ./tolvex-fuzz -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
  -print_final_stats=1 "$@" corpus ../fuzz/corpus
