#!/usr/bin/env bash
# Packs the Windows build's programs into one zip: the four executables, README.txt and
# each program's manual page as plain text, lines ended the Windows way. Refuses a program
# that needs a DLL the system does not have, since nothing else goes beside them.
#   tools/package_windows.sh WINDOWS_BUILD_DIR OUTPUT.zip
set -euo pipefail

if [ $# -ne 2 ]; then
  echo "usage: tools/package_windows.sh WINDOWS_BUILD_DIR OUTPUT.zip" >&2
  exit 2
fi
BUILD=$(cd "$1" && pwd)
OUT=$2
ROOT=$(cd "$(dirname "$0")/.." && pwd)
STAGE=$(mktemp -d "${TMPDIR:-/tmp}/theater-zip.XXXXXX")
trap 'rm -rf "$STAGE"' EXIT
DIR=$STAGE/theater-tools-win64
mkdir -p "$DIR/doc"

# The DLLs every Windows x64 system has in its own folder.
SYSTEM_DLLS='^(KERNEL32|ADVAPI32|USER32|GDI32|COMCTL32|COMDLG32|SHELL32|OLE32|OLEAUT32|UxTheme|bcrypt|msvcrt|api-ms-win-.*)\.dll$'

crlf() { sed 's/\r*$/\r/'; }

for program in builder/app/lodforge elevtool/app/meshmend listupdate/app/rosterfix scope/app/theaterscope; do
  exe=$BUILD/$program.exe
  [ -f "$exe" ] || { echo "package_windows: $exe is missing; build it first" >&2; exit 1; }
  while read -r dll; do
    if ! [[ $dll =~ $SYSTEM_DLLS ]]; then
      echo "package_windows: $exe needs $dll, which is no system DLL" >&2
      exit 1
    fi
  done < <(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^[[:space:]]*DLL Name: //p')
  x86_64-w64-mingw32-strip -o "$DIR/$(basename "$exe")" "$exe"
done
crlf < "$ROOT/doc/windows/README.txt" > "$DIR/README.txt"
for page in "$ROOT"/doc/man/*.1; do
  name=$(basename "$page" .1)
  # The pages describe the Linux build; the two that name what this one leaves out say so.
  case $name in
    meshmend) note="This Windows build has no raster DEM import (GeoTIFF, .hgt, DTED, ...)
and no --resampling option; see README.txt." ;;
    theaterscope) note="This Windows build has no render and no export command; see README.txt." ;;
    *) note="" ;;
  esac
  {
    [ -z "$note" ] || printf '%s\n\n' "$note"
    MANWIDTH=80 man --warnings -l "$page" 2> "$STAGE/warnings" | col -bx
  } | crlf > "$DIR/doc/$name.txt"
  if [ -s "$STAGE/warnings" ]; then
    echo "package_windows: $page:" >&2
    cat "$STAGE/warnings" >&2
    exit 1
  fi
done

mkdir -p "$(dirname "$OUT")"
OUT=$(cd "$(dirname "$OUT")" && pwd)/$(basename "$OUT")
rm -f "$OUT"
(cd "$STAGE" && cmake -E tar cf "$OUT" --format=zip theater-tools-win64)
echo "wrote $OUT:"
(cd "$STAGE" && find theater-tools-win64 -type f | LC_ALL=C sort | sed 's/^/  /')
