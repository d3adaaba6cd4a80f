#!/usr/bin/env bash
# Ctrl-C in the middle of a Windows build's run, typed on a terminal as a user would: a
# Windows test cannot send a console's Ctrl-C to a program it started under Wine, but
# Wine turns a terminal's Ctrl-C into the console's. lodforge.exe stopped while it
# generates level 0 must end with 130 and leave every file of the theater as it was;
# meshmend.exe stopped in a normals run at level 1 with 130, every level either as it was or as the
# finished run leaves it, and no temporary left.
#   tools/windows_interrupt_check.sh LINUX_BUILD_DIR WINDOWS_BUILD_DIR
# WINEPREFIX must name a scratch prefix (./run windows makes one).
set -euo pipefail

if [ $# -ne 2 ] || [ -z "${WINEPREFIX:-}" ]; then
  echo "usage: WINEPREFIX=SCRATCH tools/windows_interrupt_check.sh LINUX_BUILD_DIR WINDOWS_BUILD_DIR" >&2
  exit 2
fi
LINUX=$(cd "$1" && pwd)
WIN=$(cd "$2" && pwd)
WINE=$(cd "$(dirname "$0")" && pwd)/wine_run.sh
WORK=$(mktemp -d "${TMPDIR:-/tmp}/theater-interrupt.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
export THEATER_UI=console THEATER_THREADS=1

windows_path() { "$WINE" winepath -w "$1" 2>/dev/null | tr -d '\r'; }
every_md5() { (cd "$1" && find . -type f -print0 | LC_ALL=C sort -z | xargs -0 md5sum); }
# What the terminal shows: Wine's console draws each character with sequences of its own.
shown() { sed 's/\x1b\[[0-9;?]*[A-Za-z]//g' "$WORK/typescript" 2>/dev/null | tr '\r' '\n'; }
fail() { echo "windows_interrupt_check: $*" >&2; shown | grep -v '^$' | tail -n 8 >&2; exit 1; }

# interrupt_when TEXT COMMAND...: runs COMMAND on a terminal, types Ctrl-C once TEXT is on
# it, then Enter for a program that asks for a key before it closes; prints the exit code.
# A run that ends before TEXT is shown was never stopped, so it tells nothing of Ctrl-C:
# under Wine a program now and then ends at once without a word (seen once in many full
# runs). It is told, with what the terminal showed, and run once more.
interrupt_when() {
  local text=$1
  shift
  type_ctrl_c_when "$text" "$@"
  if [ ! -e "$WORK/typed" ]; then
    echo "windows_interrupt_check: $(basename "$2") ended with $(cat "$WORK/status") before \"$text\" was shown; running it again:" >&2
    shown | grep -v '^$' | tail -n 8 >&2
    type_ctrl_c_when "$text" "$@"
  fi
  cat "$WORK/status"
}

type_ctrl_c_when() {
  local text=$1 waited=0
  shift
  rm -f "$WORK/typescript" "$WORK/typed" "$WORK/status"
  {
    until shown | grep -qF "$text" || [ -e "$WORK/status" ]; do
      sleep 0.05
      waited=$((waited + 1))
      [ "$waited" -lt 1200 ] || break
    done
    shown | grep -qF "$text" && touch "$WORK/typed"
    printf '\003'
    sleep 2
    printf '\r'
    sleep 1
  } | { script -qefc "$(printf '%q ' "$@")" "$WORK/typescript" > /dev/null 2>&1; echo $? > "$WORK/status"; } || true
}

"$LINUX/tools/make-theater" "$WORK/theater" --blocks 64 --layout 7 --seed 1 > /dev/null
before=$(every_md5 "$WORK/theater")
status=$(interrupt_when "Generate Level 0" "$WINE" "$WIN/builder/app/lodforge.exe" /auto "$(windows_path "$WORK/theater")")
[ "$status" = 130 ] || fail "lodforge.exe stopped by Ctrl-C ended with $status, not 130"
[ "$(every_md5 "$WORK/theater")" = "$before" ] || fail "lodforge.exe stopped by Ctrl-C changed the theater"
echo "Ctrl-C: lodforge.exe ended with 130, every file as it was"

"$LINUX/builder/app/lodforge" /auto "$WORK/theater" > /dev/null 2>&1
cp -r "$WORK/theater" "$WORK/finished"
"$LINUX/elevtool/app/meshmend" normals --theater "$WORK/finished" > /dev/null 2>&1
before=$(every_md5 "$WORK/theater")
status=$(interrupt_when "L1 " "$WINE" "$WIN/elevtool/app/meshmend.exe" normals --theater "$(windows_path "$WORK/theater")")
[ "$status" = 130 ] || fail "meshmend.exe stopped by Ctrl-C ended with $status, not 130"
while read -r sum name; do
  old=$(grep -F "  $name" <<<"$before" | cut -d' ' -f1 || true)
  new=$(cd "$WORK/finished" && md5sum "$name" 2>/dev/null | cut -d' ' -f1 || true)
  [ "$sum" = "$old" ] || [ "$sum" = "$new" ] || fail "meshmend.exe stopped by Ctrl-C left $name neither as it was nor as a finished run"
done < <(every_md5 "$WORK/theater")
[ "$(every_md5 "$WORK/theater" | wc -l)" = "$(wc -l <<<"$before")" ] || fail "meshmend.exe stopped by Ctrl-C left a file behind"
echo "Ctrl-C: meshmend.exe ended with 130, each file as it was or as the finished run"
