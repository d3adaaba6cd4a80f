#!/usr/bin/env bash
# meshmend engine benchmark: prints one table.
#   Normals run over levels 0 to 5 of a 128-block 9-byte theater: wall time, peak RSS;
#     against reading and writing its level files once (cat to /dev/null plus cp), in the
#     same run: target ratio <= 2.
#   Level-0 normals per post (8192 x 8192 posts) with one thread and with all, against
#     gdaldem slope plus gdaldem aspect on a grid of the same size: targets >= 4x and >= 20x.
#   Elev run over levels 0 to 5 (level -5) of a 64-block theater from a 10 x 10 one-degree
#     cell DED, against the Normals run of the same theater: target ratio <= 3.
#   `meshmend elev --level 0` of the 128-block theater from a one-arc-second GeoTIFF (int16
#     metres in EPSG:4326 over the whole-degree cells that hold the theater and a margin),
#     as a console run, with its peak RSS; against the sum of gdalwarp onto level 0's posts
#     with the same parameters (-r average, Float64, to a file) and the same run from a DED
#     of the same cells at one arc-second (3601 x 3601 posts a cell): target ratio <= 1.5.
#     Level 0 is put back as make-theater wrote it before each run, outside the timing, and
#     the three runs take turns, each keeping its best.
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
MESHMEND=$BUILD/elevtool/app/meshmend
DRIVER=$BUILD/bench/elevtool/elevtool_bench
. "$(dirname "$0")/../lib.sh"
bench_setup elevtool "$BUILD" "$MAKE_THEATER" "$MAKE_DED" "$MESHMEND" "$DRIVER"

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

# timed LOG COMMAND... -> the driver's "seconds S peak_rss_mib R exit E" for one run;
# a failed run shows the end of its output and fails the group.
timed() {
  local log=$1 line
  shift
  if ! line=$("$DRIVER" timed "$log" "$@"); then
    echo "run.sh: $* failed ($line):" >&2
    tail -n 5 "$log" >&2
    return 1
  fi
  echo "$line"
}

# faster LINE BEST -> whichever of two driver lines ("seconds S ...") has the smaller S
faster() {
  if [ -z "$2" ] || awk "BEGIN { exit !($(echo "$1" | awk '{print $2}') < $(echo "$2" | awk '{print $2}')) }"; then
    echo "$1"
  else
    echo "$2"
  fi
}

# Level 0 back as make-theater wrote it (the copies in $WORK/l0), so every Elev run starts
# from the same theater.
restore_level0() { cp "$WORK/l0/theater.l0" "$WORK/l0/theater.o0" "$T128/terrain/"; }

mkdir -p "$WORK/l0"
cp "$T128/terrain/theater.l0" "$T128/terrain/theater.o0" "$WORK/l0/"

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

# Level 0 of the 128-block theater from a one-arc-second GeoTIFF and from a DED of the same
# cells; the DEM margin keeps every post covered.
read -r _ posts _ teW teS teE teN _ south _ west _ latCells _ lonCells <<<"$("$DRIVER" dem-area "$T128" 0.05)"
rm -f "$WORK/area.ded" "$WORK/grid0.bil" "$WORK/grid0.bil.hdr"
"$DRIVER" write-dem "$WORK/dem.tif" "$south" "$west" "$latCells" "$lonCells"
"$MAKE_DED" "$WORK/dem.ded" --south "$south" --west "$west" --lat-cells "$latCells" --lon-cells "$lonCells" \
  --rows 3601 --columns 3601 --relief >/dev/null
# The three runs take turns, round after round, so that a slow spell of a shared machine
# falls on all of them alike; each keeps its best.
haveWarp=0
command -v gdalwarp >/dev/null && haveWarp=1
import="" ded="" warp=""
for _ in $(seq "$RUNS"); do
  restore_level0
  line=$(timed "$WORK/import.log" env -u THEATER_THREADS THEATER_UI=console \
    "$MESHMEND" elev --level 0 --theater "$T128" "$WORK/dem.tif")
  import=$(faster "$line" "$import")
  restore_level0
  line=$(timed "$WORK/ded.log" env -u THEATER_THREADS THEATER_UI=console \
    "$MESHMEND" elev --level 0 --theater "$T128" "$WORK/dem.ded")
  ded=$(faster "$line" "$ded")
  if [ "$haveWarp" = 1 ]; then
    line=$(timed "$WORK/warp.log" gdalwarp -q -overwrite -t_srs EPSG:4326 -te "$teW" "$teS" "$teE" "$teN" \
      -ts "$posts" "$posts" -r average -ot Float64 "$WORK/dem.tif" "$WORK/warped.tif")
    warp=$(faster "$line" "$warp")
    rm -f "$WORK/warped.tif"
  fi
done
imp=$(field "$import" seconds)
dedS=$(field "$ded" seconds)
area="$((lonCells * 3600)) x $((latCells * 3600)) px"
label="Elev L0 from a 1\" GeoTIFF ($area), 128 blocks (peak RSS $(field "$import" peak_rss_mib) MiB)"
if [ "$haveWarp" = 1 ]; then
  warpS=$(field "$warp" seconds)
  peer=$(calc "$warpS + $dedS")
  ratioDem=$(calc "$imp / $peer")
  printf '%-58s %9ss %9ss %8s %s\n' "$label" "$imp" "$peer" "$ratioDem" \
    "<= 1.5 against gdalwarp + DED run: $(verdict "$ratioDem <= 1.5")"
  printf '%-58s %9ss %10s %8s %s\n' "  gdalwarp -r average onto level 0's $posts x $posts posts" "$warpS" "" "" ""
else
  printf '%-58s %9ss %10s %8s %s\n' "$label" "$imp" "" "" ""
  echo "  gdalwarp not found: the comparison is skipped"
fi
printf '%-58s %9ss %10s %8s %s\n' "  Elev L0 from a 1\" DED of the same cells (peak RSS $(field "$ded" peak_rss_mib) MiB)" "$dedS" "" "" ""
