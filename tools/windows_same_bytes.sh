#!/usr/bin/env bash
# The Windows build writes what the Linux build writes: the same runs, one by each build's
# programs (the Windows ones under Wine) on copies of the same inputs, must leave files
# of the same bytes. The runs: lodforge building a 64-block theater, meshmend's Elev run
# of levels 0-2 from a DED, and a rosterfix edit of a theater.lst.
#   tools/windows_same_bytes.sh LINUX_BUILD_DIR WINDOWS_BUILD_DIR
# WINEPREFIX must name a scratch prefix (./run windows makes one): its registry gets the
# simulator's key for rosterfix, written by Wine's own reg.
set -euo pipefail

if [ $# -ne 2 ] || [ -z "${WINEPREFIX:-}" ]; then
  echo "usage: WINEPREFIX=SCRATCH tools/windows_same_bytes.sh LINUX_BUILD_DIR WINDOWS_BUILD_DIR" >&2
  exit 2
fi
LINUX=$(cd "$1" && pwd)
WIN=$(cd "$2" && pwd)
WINE=$(cd "$(dirname "$0")" && pwd)/wine_run.sh
WORK=$(mktemp -d "${TMPDIR:-/tmp}/theater-same-bytes.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
export THEATER_UI=console

windows_path() { "$WINE" winepath -w "$1" 2>/dev/null | tr -d '\r'; }

# every_md5 DIR: "md5  relative path" of every file below DIR, in name order.
every_md5() { (cd "$1" && find . -type f -print0 | LC_ALL=C sort -z | xargs -0 md5sum); }

same_files() {  # same_files WHAT DIR_A DIR_B
  if diff <(every_md5 "$2") <(every_md5 "$3") > "$WORK/diff.txt"; then
    echo "same bytes: $1 ($(every_md5 "$2" | wc -l) files)"
  else
    echo "DIFFERENT BYTES: $1" >&2
    cat "$WORK/diff.txt" >&2
    exit 1
  fi
}

run_or_fail() {  # run_or_fail WHAT COMMAND...: the command's output kept, shown on failure
  local what=$1
  shift
  "$@" > "$WORK/out.txt" 2>&1 || failed "$what"
}

failed() {
  echo "windows_same_bytes: $1 failed:" >&2
  cat "$WORK/out.txt" >&2
  exit 1
}

# wine_run_or_fail WHAT COMMAND...: as run_or_fail, for a program under Wine. Wine now and
# then ends a program at once without a word (seen once in many full runs); such a run
# wrote nothing and is run once more, saying so.
wine_run_or_fail() {
  local what=$1
  shift
  "$@" > "$WORK/out.txt" 2>&1 && return 0
  [ -s "$WORK/out.txt" ] && failed "$what"
  echo "windows_same_bytes: $what ended without a word; running it again" >&2
  "$@" > "$WORK/out.txt" 2>&1 || failed "$what"
}

# lodforge: the demo's theater.
"$LINUX/tools/make-theater" "$WORK/source" --blocks 64 --layout 9 --seed 1 > /dev/null
cp -r "$WORK/source" "$WORK/linux-build"
cp -r "$WORK/source" "$WORK/windows-build"
run_or_fail "lodforge (Linux)" "$LINUX/builder/app/lodforge" /auto "$WORK/linux-build"
wine_run_or_fail "lodforge.exe (Wine)" "$WINE" "$WIN/builder/app/lodforge.exe" /auto "$(windows_path "$WORK/windows-build")"
same_files "lodforge /auto on a 64-block theater" "$WORK/linux-build" "$WORK/windows-build"

# meshmend: levels 0 to 2 from a DED over the built theater.
"$LINUX/tools/elev/make-ded" "$WORK/relief.ded" --south 33 --west 122 --lat-cells 4 --lon-cells 4 \
  --relief > /dev/null
cp -r "$WORK/linux-build" "$WORK/linux-elev"
cp -r "$WORK/linux-build" "$WORK/windows-elev"
run_or_fail "meshmend (Linux)" "$LINUX/elevtool/app/meshmend" elev --levels 0-2 --theater "$WORK/linux-elev" \
  "$WORK/relief.ded"
wine_run_or_fail "meshmend.exe (Wine)" "$WINE" "$WIN/elevtool/app/meshmend.exe" elev --levels 0-2 \
  --theater "$(windows_path "$WORK/windows-elev")" "$(windows_path "$WORK/relief.ded")"
for n in 0 1 2; do  # a run that changed nothing would prove nothing
  if cmp -s "$WORK/linux-build/terrain/theater.l$n" "$WORK/linux-elev/terrain/theater.l$n"; then
    echo "windows_same_bytes: the DED run left level $n as it was" >&2
    exit 1
  fi
done
same_files "meshmend elev --levels 0-2 from a DED" "$WORK/linux-elev" "$WORK/windows-elev"

# rosterfix: one list, edited once by each build from the registry's baseDir.
"$WINE" reg add 'HKLM\Software\Brightvale\Vantor\4.0' /v baseDir /t REG_SZ /d 'C:\SameBytes' /f /reg:32 > /dev/null
# The Linux build reads the prefix's system.reg, which the server writes when it ends.
/usr/lib/wine/wineserver -w
list_dir=$WINEPREFIX/drive_c/SameBytes
mkdir -p "$list_dir"
for build in linux windows; do
  printf 'Korea\r\nBalkans\r\nab\r\n' > "$list_dir/theater.lst"
  if [ "$build" = linux ]; then
    run_or_fail "rosterfix (Linux)" "$LINUX/listupdate/app/rosterfix" V4 + My Theater
  else
    wine_run_or_fail "rosterfix.exe (Wine)" "$WINE" "$WIN/listupdate/app/rosterfix.exe" V4 + My Theater
  fi
  mkdir -p "$WORK/$build-list"
  cp "$list_dir/theater.lst" "$WORK/$build-list/"
done
grep -q '^My Theater' "$WORK/linux-list/theater.lst" || { echo "windows_same_bytes: rosterfix added no line" >&2; exit 1; }
same_files "rosterfix V4 + My Theater" "$WORK/linux-list" "$WORK/windows-list"
