#!/usr/bin/env bash
# Fails, naming the files, when a C++ source of the repository is not
# formatted as .clang-format says; `clang-format -i FILE` formats one.
set -euo pipefail
cd "$(dirname "$0")/.."
formatter=$(command -v clang-format-14 || command -v clang-format)
mapfile -t sources < <(git ls-files -- '*.cpp' '*.h')
unformatted=()
for source in "${sources[@]}"; do
  "$formatter" --dry-run --Werror "$source" >/dev/null 2>&1 || unformatted+=("$source")
done
if [ ${#unformatted[@]} -ne 0 ]; then
  echo "Not formatted as .clang-format says (run clang-format -i on them):" >&2
  printf '  %s\n' "${unformatted[@]}" >&2
  exit 1
fi
