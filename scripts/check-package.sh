#!/usr/bin/env bash
# Builds the Debian package from the build directory given (default build/)
# and checks it with lintian: fails on any error, on any of Debian's hardening
# flags missing from a program (lintian --pedantic's hardening tags), or on
# debug information left in a program.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
rm -f "$build"/tolvex_*.deb
(cd "$build" && cpack -G DEB >/dev/null 2>&1)
package=$(ls "$build"/tolvex_*.deb)
status=0
findings=$(lintian --pedantic --display-info --fail-on error "$package" 2>&1) || status=$?
grep -v 'running with root privileges' <<<"$findings" || true
[ "$status" -eq 0 ] || { echo "lintian finds errors in $package" >&2; exit 1; }
if grep -q 'hardening-' <<<"$findings"; then
  echo "a program in $package lacks one of Debian's hardening flags" >&2
  exit 1
fi
unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$package" "$unpacked"
for program in "$unpacked"/usr/bin/*; do
  if readelf -S "$program" | grep -q '\.debug_info'; then
    echo "$(basename "$program") in the package still holds debug information" >&2
    exit 1
  fi
  # Fortified: it calls libc's checking copies (lintian's list leaves some out).
  symbols=$(readelf --dyn-syms -W "$program")
  if ! grep -q '__[a-z_]*_chk' <<<"${symbols//__stack_chk_fail/}"; then
    echo "$(basename "$program") in the package calls no fortified libc function" >&2
    exit 1
  fi
done
echo "$package: lintian finds no error and no hardening flag missing; the programs are stripped" \
  "and fortified."
