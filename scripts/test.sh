#!/usr/bin/env bash
# Builds tolvex and runs every test: the formatting check against
# .clang-format, the plain build in build/ (warnings are errors), the whole
# suite again under AddressSanitizer and UndefinedBehaviorSanitizer in
# build-sanitize/, then a short fuzzing run (scripts/fuzz.sh). The builds are
# the presets of CMakePresets.json. Fails when any step fails.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="$(( $(nproc) < 8 ? $(nproc) : 8 ))"
scripts/dependencies.sh
scripts/check-format.sh

cmake --preset plain >/dev/null
cmake --build --preset plain -j "$jobs"
ctest --preset plain -j "$jobs"
scripts/check-package.sh build

cmake --preset sanitizer >/dev/null
cmake --build --preset sanitizer -j "$jobs"
ctest --preset sanitizer -j "$jobs"

scripts/fuzz.sh 60
