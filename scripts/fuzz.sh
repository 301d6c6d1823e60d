#!/usr/bin/env bash
# Builds the fuzzers with clang-14 in build-fuzz/ (the preset fuzz) and runs
# each on its seed corpus, sharing a number of seconds (default 60) between
# them: tolvex-fuzz (whole runs on GEcho files, fuzz/corpus/areas) and
# tolvex-fuzz-move (the Hudson reader and the move, fuzz/corpus/move). Further arguments go to
# libFuzzer. New inputs go to build-fuzz/corpus/, so fuzz/corpus stays as
# committed; a crash leaves its reproducer in build-fuzz/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
shift || true
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(( $(nproc) < 8 ? $(nproc) : 8 ))"
cd build-fuzz
share=$(( seconds / 2 > 0 ? seconds / 2 : 1 ))
for target in areas:tolvex-fuzz move:tolvex-fuzz-move; do
  corpus="${target%%:*}"
  fuzzer="${target#*:}"
  mkdir -p "corpus/$corpus"
  echo "== $fuzzer, $share seconds"
  ASAN_OPTIONS="detect_leaks=1:abort_on_error=1" UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
    "./$fuzzer" -max_total_time="$share" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
    -print_final_stats=1 "$@" "corpus/$corpus" "../fuzz/corpus/$corpus"
done
