#!/usr/bin/env bash
# Builds tolvex, writes a sample GEcho setup into a scratch directory and runs
# tolvex on it in this terminal. The scratch directory plays drive C:, so the
# sample's DOS paths are real: GEcho in C:\GECHO, JAM bases in C:\FIDO\JAM.
# When tolvex ends, shows what changed: the converted areas before and after,
# and the RIDARUZU.BAT it wrote; then carries that batch file out with
# tolvex-move, which moves the messages from the sample's Hudson base
# (C:\FIDO\HUDSON) into the JAM bases with the BBS users' last-read
# pointers, and shows for each JAM base how many messages it holds and the
# header of the first, and where one user had read to before and after.
set -euo pipefail
cd "$(dirname "$0")/.."
repository=$(pwd)
scripts/dependencies.sh build
# The test suite is configured too when its packages are there, so that this
# build directory serves scripts/test.sh as well.
tests=OFF
installed=$(dpkg-query -W -f='${Status}\n' libgtest-dev libvterm-dev 2>/dev/null |
  grep -c 'install ok installed' || true)
[ "$installed" -eq 2 ] && tests=ON
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOLVEX_TESTS="$tests" >/dev/null
cmake --build build -j "$(nproc)" --target tolvex tolvex-move tolvex-areas gecho-sample jam-summary

scratch=$(mktemp -d "${TMPDIR:-/tmp}/tolvex-sample-XXXXXX")
build/gecho-sample "$scratch"
build/tolvex-areas "$scratch/GECHO/AREAFILE.GE" >"$scratch/areas-before.txt"
echo "Sample GEcho setup written to $scratch (drive C:)."
echo "Starting tolvex in C:\\GECHO on the JAM base directory C:\\FIDO\\JAM ..."
echo "(Space tags an area, Enter converts the tagged areas, Esc leaves.)"

status=0
(cd "$scratch/GECHO" && TOLVEX_DRIVE_C="$scratch" "$repository/build/tolvex" 'C:\FIDO\JAM') ||
  status=$?
echo
echo
echo "tolvex ended with exit code $status."

build/tolvex-areas "$scratch/GECHO/AREAFILE.GE" >"$scratch/areas-after.txt"
if cmp -s "$scratch/areas-before.txt" "$scratch/areas-after.txt"; then
  echo "AREAFILE.GE is unchanged."
else
  echo "Converted areas in AREAFILE.GE, before and after:"
  awk 'NR == FNR { before[FNR] = $0; next }
       FNR == 1 { print "        " $0; next }
       before[FNR] != $0 { print "before  " before[FNR]; print "after   " $0 }' \
    "$scratch/areas-before.txt" "$scratch/areas-after.txt"
fi
# The sample's point, record 1 of the BBS's USERS.BBS, whose last-read
# pointers the move carries; and the Hudson files they point into.
reader="Hans Egli"
reader_record=1
hudson="$scratch/FIDO/HUDSON"

# The little-endian word at an offset of a file.
word_at() {
  od -An -v -tu1 -j "$2" -N2 "$1" | awk '{ print $1 + 256 * $2 }'
}

# The subject of Hudson message N: the header record whose number
# MSGIDX.BBS gives as N, its subject a Pascal string at offset 114.
hudson_subject() {
  local record length
  record=$(od -An -v -tu1 -w3 "$hudson/MSGIDX.BBS" |
    awk -v n="$1" '$1 + 256 * $2 == n { print NR - 1; exit }')
  [ -n "$record" ] || return 0
  length=$(od -An -tu1 -j $((record * 187 + 114)) -N1 "$hudson/MSGHDR.BBS" | tr -d ' ')
  dd if="$hudson/MSGHDR.BBS" bs=1 skip=$((record * 187 + 115)) count="$length" 2>/dev/null |
    iconv -f CP437 -t UTF-8
}

if [ -f "$scratch/GECHO/RIDARUZU.BAT" ]; then
  echo
  echo "RIDARUZU.BAT (in C:\\GECHO):"
  iconv -f CP437 -t UTF-8 "$scratch/GECHO/RIDARUZU.BAT" | tr -d '\r' | sed 's/^/    /'
  # The boards and JAM base paths of the batch file's converter lines.
  mapfile -t boards < <(iconv -f CP437 -t UTF-8 "$scratch/GECHO/RIDARUZU.BAT" | tr -d '\r' |
    awk 'toupper($1) == "ZELCONV" { print $2 }')
  mapfile -t bases < <(iconv -f CP437 -t UTF-8 "$scratch/GECHO/RIDARUZU.BAT" | tr -d '\r' |
    awk 'toupper($1) == "ZELCONV" { print $3 }')
  if [ ${#boards[@]} -gt 0 ]; then
    echo
    echo "Where $reader had read to in Hudson (LASTREAD.BBS):"
    for board in "${boards[@]}"; do
      pointer=$(word_at "$hudson/LASTREAD.BBS" $((reader_record * 400 + (board - 1) * 2)))
      if [ "${pointer:-0}" -eq 0 ]; then
        echo "    board $board: nothing read"
      else
        echo "    board $board: message $pointer: $(hudson_subject "$pointer")"
      fi
    done
  fi
  echo
  echo "Carrying it out with tolvex-move in C:\\GECHO ..."
  move_status=0
  (cd "$scratch/GECHO" && TOLVEX_DRIVE_C="$scratch" "$repository/build/tolvex-move") ||
    move_status=$?
  echo "tolvex-move ended with exit code $move_status."
  if [ ${#bases[@]} -gt 0 ]; then
    echo
    echo "The JAM bases now, and where $reader has read to in each (.JLR):"
    TOLVEX_DRIVE_C="$scratch" build/jam-summary --user "$reader" "${bases[@]}" |
      sed 's/^/    /' || true
  fi
  echo
fi
echo
echo "The sample stays in $scratch; list its areas with:"
echo "  build/tolvex-areas $scratch/GECHO/AREAFILE.GE"
echo "and look into a JAM base with:"
echo "  TOLVEX_DRIVE_C=$scratch build/jam-summary 'C:\\FIDO\\JAM\\NETMAIL'"
exit "$status"
