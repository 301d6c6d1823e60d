#!/usr/bin/env bash
# Builds tolvex and runs every test: the formatting check against
# .clang-format, the plain build in build/ (warnings are errors), the whole
# suite again under AddressSanitizer and UndefinedBehaviorSanitizer in
# build-sanitize/, then a short fuzzing run (scripts/fuzz.sh). Fails when any
# step fails.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="$(( $(nproc) < 8 ? $(nproc) : 8 ))"
scripts/dependencies.sh
scripts/check-format.sh

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOLVEX_TESTS=ON -DTOLVEX_BENCH=ON \
  -DTOLVEX_WERROR=ON >/dev/null
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"
scripts/check-package.sh build

cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOLVEX_SANITIZE=ON \
  -DTOLVEX_BENCH=OFF -DTOLVEX_WERROR=ON >/dev/null
cmake --build build-sanitize -j "$jobs"
ASAN_OPTIONS="detect_leaks=1:abort_on_error=1" UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
  ctest --test-dir build-sanitize --output-on-failure -j "$jobs"

scripts/fuzz.sh 60
