#!/usr/bin/env bash
# meshmend engine benchmark: prints one table.
#   Normals run over levels 0 to 5 of a 128-block 9-byte theater: wall time, peak RSS;
#     against reading and writing its level files once (cat to /dev/null plus cp), in the
#     same run: target ratio <= 2.
#   Level-0 normals per post (8192 x 8192 posts) with one thread and with all, against
#     gdaldem slope plus gdaldem aspect on a grid of the same size: targets >= 4x and >= 20x.
#   Elev run over levels 0 to 5 (level -5) of a 64-block theater from a 10 x 10 one-degree
#     cell DED, against the Normals run of the same theater: target ratio <= 3.
# Each time is the best of RUNS runs (default 3).
#   bench/elevtool/run.sh BUILD_DIR
set -euo pipefail

if [ $# -ne 1 ]; then
  echo "usage: bench/elevtool/run.sh BUILD_DIR" >&2
  exit 2
fi
BUILD=$(cd "$1" && pwd)
MAKE_THEATER=$BUILD/tools/make-theater
MAKE_DED=$BUILD/tools/elev/make-ded
DRIVER=$BUILD/bench/elevtool/elevtool_bench
. "$(dirname "$0")/../lib.sh"
bench_setup elevtool "$BUILD" "$MAKE_THEATER" "$MAKE_DED" "$DRIVER"

min() { awk "BEGIN { print ($1 < $2) ? $1 : $2 }"; }

# best RUNS COMMAND... -> the driver line ("seconds S peak_rss_mib R ...") with the least S
best() {
  local best="" line
  for _ in $(seq "$RUNS"); do
    line=$("$@")
    if [ -z "$best" ] || awk "BEGIN { exit !($(echo "$line" | awk '{print $2}') < $(echo "$best" | awk '{print $2}')) }"; then
      best=$line
    fi
  done
  echo "$best"
}
field() { echo "$1" | awk -v k="$2" '{ for (i = 1; i < NF; i++) if ($i == k) print $(i + 1) }'; }

# Seconds of the fastest of RUNS `cat` of FILES to /dev/null plus `cp` of them.
best_io() {
  local best="" start end s
  for _ in $(seq "$RUNS"); do
    mkdir -p "$WORK/copy"
    start=$(now)
    cat "$@" >/dev/null
    cp "$@" "$WORK/copy/"
    end=$(now)
    rm -rf "$WORK/copy"
    s=$(calc "$end - $start")
    if [ -z "$best" ] || awk "BEGIN { exit !($s < $best) }"; then best=$s; fi
  done
  echo "$best"
}

best_gdal() {  # seconds of gdaldem slope + aspect on GRID
  local best="" start end s
  for _ in $(seq "$RUNS"); do
    start=$(now)
    gdaldem slope -q "$1" "$WORK/slope.tif"
    gdaldem aspect -q "$1" "$WORK/aspect.tif"
    end=$(now)
    rm -f "$WORK/slope.tif" "$WORK/aspect.tif"
    s=$(calc "$end - $start")
    if [ -z "$best" ] || awk "BEGIN { exit !($s < $best) }"; then best=$s; fi
  done
  echo "$best"
}

T128=$WORK/t128
T64=$WORK/t64
"$MAKE_THEATER" "$T128" --blocks 128 --layout 9 --seed 1 --all-levels >/dev/null
"$MAKE_THEATER" "$T64" --blocks 64 --layout 9 --seed 2 --all-levels >/dev/null
"$MAKE_DED" "$WORK/area.ded" --south 34 --west 120 --lat-cells 10 --lon-cells 10 --relief >/dev/null

normals128=$(best env -u THEATER_THREADS "$DRIVER" normals-run "$T128")
io128=$(best_io "$T128"/terrain/theater.[lo][0-5])
kernel1=$(THEATER_THREADS=1 "$DRIVER" normals-kernel "$T128")
kernelN=$(env -u THEATER_THREADS "$DRIVER" normals-kernel "$T128")
normals64=$(best env -u THEATER_THREADS "$DRIVER" normals-run "$T64")
elev64=$(best env -u THEATER_THREADS "$DRIVER" elev-run "$T64" "$WORK/area.ded")

n128=$(field "$normals128" seconds)
ratioIo=$(calc "$n128 / $io128")
ns1=$(field "$kernel1" ns_per_post)
nsN=$(field "$kernelN" ns_per_post)
posts=$(field "$kernel1" posts)
n64=$(field "$normals64" seconds)
e64=$(field "$elev64" seconds)
ratioElev=$(calc "$e64 / $n64")

printf '%-58s %10s %10s %8s %s\n' "measure" "value" "peer" "ratio" "target"
printf '%-58s %9ss %10s %8s %s\n' "Normals run L0-5, 128 blocks 9-byte (peak RSS $(field "$normals128" peak_rss_mib) MiB)" \
  "$n128" "" "" ""
printf '%-58s %9ss %9ss %8s %s\n' "  against cat + cp of its level files" "$n128" "$io128" "$ratioIo" \
  "<= 2: $(verdict "$ratioIo <= 2")"
printf '%-58s %8sns %10s %8s %s\n' "Level-0 normals per post, 1 thread ($posts posts)" "$ns1" "" "" ""
printf '%-58s %8sns %10s %8s %s\n' "Level-0 normals per post, $(field "$kernelN" threads) threads" "$nsN" "" "" ""
if [ "$HAVE_GDAL" = 1 ]; then
  "$DRIVER" export-level0 "$T128" "$WORK/grid0.bil"
  gdal=$(best_gdal "$WORK/grid0.bil")
  gdalNs=$(calc "$gdal * 1e9 / $posts")
  s1=$(calc "$gdalNs / $ns1")
  sN=$(calc "$gdalNs / $nsN")
  printf '%-58s %8sns %8sns %8s %s\n' "  gdaldem slope + aspect per post, against 1 thread" "$ns1" "$gdalNs" "$s1" \
    ">= 4: $(verdict "$s1 >= 4")"
  printf '%-58s %8sns %8sns %8s %s\n' "  gdaldem slope + aspect per post, against all threads" "$nsN" "$gdalNs" "$sN" \
    ">= 20: $(verdict "$sN >= 20")"
else
  echo "  gdaldem not found: the per-post comparison is skipped"
fi
printf '%-58s %9ss %10s %8s %s\n' "Normals run L0-5, 64 blocks (peak RSS $(field "$normals64" peak_rss_mib) MiB)" "$n64" "" "" ""
printf '%-58s %9ss %9ss %8s %s\n' "Elev run L0-5 from a 10 x 10 DED, 64 blocks (peak RSS $(field "$elev64" peak_rss_mib) MiB)" \
  "$e64" "$n64" "$ratioElev" "<= 3: $(verdict "$ratioElev <= 3")"
