#!/usr/bin/env bash
# theaterscope benchmark: prints one table.
#   render --view hillshade of level 0 of a 128-block theater (8192 x 8192 posts) to a PNG,
#     against gdaldem hillshade of the same grid (the level exported to a GeoTIFF first) to
#     a PNG as well (both write the same format, so neither gains by its output): target
#     ratio <= 1.
# Each time is the best of RUNS runs (default 3).
#   bench/scope/run.sh BUILD_DIR
set -euo pipefail

if [ $# -ne 1 ]; then
  echo "usage: bench/scope/run.sh BUILD_DIR" >&2
  exit 2
fi
BUILD=$(cd "$1" && pwd)
MAKE_THEATER=$BUILD/tools/make-theater
DRIVER=$BUILD/bench/scope/scope_bench
. "$(dirname "$0")/../lib.sh"
bench_setup scope "$BUILD" "$MAKE_THEATER" "$DRIVER"

field() { echo "$1" | awk -v k="$2" '{ for (i = 1; i < NF; i++) if ($i == k) print $(i + 1) }'; }

# best COMMAND... -> the fastest of RUNS runs of COMMAND, in seconds
best() {
  local best="" start end s
  for _ in $(seq "$RUNS"); do
    start=$(now)
    "$@" >/dev/null
    end=$(now)
    s=$(calc "$end - $start")
    if [ -z "$best" ] || awk "BEGIN { exit !($s < $best) }"; then best=$s; fi
  done
  echo "$best"
}

T128=$WORK/t128
"$MAKE_THEATER" "$T128" --blocks 128 --layout 9 --seed 1 --all-levels >/dev/null
rendered=$("$DRIVER" render "$T128" --level 0 --view hillshade "$WORK/shade.png")
render=$(best "$DRIVER" render "$T128" --level 0 --view hillshade "$WORK/shade.png")

printf '%-58s %10s %10s %8s %s\n' "measure" "value" "peer" "ratio" "target"
if [ "$HAVE_GDAL" = 1 ]; then
  "$DRIVER" export "$T128" --level 0 "$WORK/level0.tif" >/dev/null
  # Level 0's posts are 256 feet apart (512 feet x 4096 over 8192 posts): -s is feet per degree.
  spacing=$(awk "BEGIN { printf \"%.9f\", $(gdalinfo "$WORK/level0.tif" | awk -F'[(,)]' '/Pixel Size/ { print $2 }') }")
  gdal=$(best gdaldem hillshade -q -of PNG -az 315 -alt 45 -s "$(calc "256 / $spacing")" \
    "$WORK/level0.tif" "$WORK/gdal.png")
  ratio=$(calc "$render / $gdal")
  printf '%-58s %9ss %9ss %8s %s\n' "render hillshade L0, 128 blocks (peak RSS $(field "$rendered" peak_rss_mib) MiB)" \
    "$render" "$gdal" "$ratio" "<= 1 against gdaldem hillshade: $(verdict "$ratio <= 1")"
else
  printf '%-58s %9ss %10s %8s %s\n' "render hillshade L0, 128 blocks" "$render" "" "" ""
  echo "  gdaldem not found: the comparison is skipped"
fi
