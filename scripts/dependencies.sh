#!/usr/bin/env bash
# Installs the Debian packages tolvex needs, when missing: to build and test
# it, or with the argument "build" only to build it. As root it installs
# them itself; otherwise it prints the apt-get line.
set -euo pipefail
packages=(cmake g++ make pkg-config libncurses-dev)
if [ "${1:-}" != build ]; then
  packages+=(libgtest-dev libvterm-dev clang-14 libclang-rt-14-dev clang-format-14 git lintian man-db jamnntpd)
fi
missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
    missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -eq 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq "${missing[@]}" >/dev/null
else
  echo "tolvex needs these Debian packages; install them with:" >&2
  echo "  sudo apt-get install ${missing[*]}" >&2
  exit 1
fi
