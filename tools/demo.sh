#!/usr/bin/env bash
# Makes a 64-block demo theater and, when lodforge is built, builds its levels unattended;
# then, when theaterscope is built, prints what it finds in the theater and draws levels 0
# and 2 as hillshade images beside it.
#   tools/demo.sh BUILD_DIR        (theater in ./demo-theater, or in $DEMO_DIR)
set -euo pipefail

if [ $# -ne 1 ]; then
  echo "usage: tools/demo.sh BUILD_DIR" >&2
  exit 2
fi
BUILD=$1
ROOT=$(cd "$(dirname "$0")/.." && pwd)
DIR=${DEMO_DIR:-$ROOT/demo-theater}
MAKE_THEATER=$BUILD/tools/make-theater
LODFORGE=$BUILD/builder/app/lodforge

if [ ! -x "$MAKE_THEATER" ]; then
  echo "demo: $MAKE_THEATER is missing; build the project first (./run build)" >&2
  exit 1
fi

# Only the files a theater consists of are removed, so that a stale level from an earlier
# run cannot pass for a new one; anything else in the directory stays.
for n in 0 1 2 3 4 5; do
  rm -f "$DIR/terrain/theater.l$n" "$DIR/terrain/theater.o$n"
done
rm -f "$DIR/terrain/theater.map" "$DIR/texture/texture.bin" "$DIR/texture/texture.zip" \
      "$DIR/texture/farTiles.pal" "$DIR/texture/farTiles.raw"

echo "== making a 64-block theater (9-byte posts) in $DIR"
"$MAKE_THEATER" "$DIR" --blocks 64 --layout 9 --seed 1

if [ ! -x "$LODFORGE" ]; then
  echo "lodforge is not built yet ($LODFORGE); the theater is ready in $DIR"
  exit 0
fi

echo "== THEATER_UI=console $LODFORGE /auto $DIR"
start=$EPOCHREALTIME
status=0
THEATER_UI=console "$LODFORGE" /auto "$DIR" || status=$?
end=$EPOCHREALTIME
elapsed=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.2f", b - a }')
if [ "$status" -ne 0 ]; then
  echo "demo: lodforge ended with exit code $status after ${elapsed} s" >&2
  exit "$status"
fi

size() { if [ -f "$1" ]; then stat -c %s "$1"; else echo "missing"; fi; }
echo
echo "level  theater.lN bytes  theater.oN bytes"
for n in 0 1 2 3 4 5; do
  printf "%5s  %16s  %16s\n" "$n" "$(size "$DIR/terrain/theater.l$n")" "$(size "$DIR/terrain/theater.o$n")"
done
pal=$DIR/texture/farTiles.pal
if [ "$(size "$pal")" != missing ] && [ "$(size "$pal")" -ge 1028 ]; then
  count=$(od -An -t u4 --endian=little -j 1024 -N 4 "$pal" | tr -d ' ')
else
  count="unknown (farTiles.pal too short)"
fi
echo "far tiles: $count (farTiles.raw $(size "$DIR/texture/farTiles.raw") bytes)"
echo "lodforge took ${elapsed} s"

THEATERSCOPE=$BUILD/scope/app/theaterscope
if [ -x "$THEATERSCOPE" ]; then
  echo
  echo "== $THEATERSCOPE info $DIR"
  "$THEATERSCOPE" info "$DIR"
  # Pictures of the relief beside the theater (never inside it): levels 0 and 2, shaded.
  for n in 0 2; do
    image="$DIR-level$n-hillshade.png"
    echo "== $THEATERSCOPE render $DIR --level $n --view hillshade $image"
    "$THEATERSCOPE" render "$DIR" --level "$n" --view hillshade "$image"
  done
fi
