#!/usr/bin/env bash
# Level generation benchmark: makes 64- and 128-block theaters in the 7- and 9-byte layouts,
# builds their levels with one thread and with all, and prints one table:
#   wall time, bytes written, peak RSS;
#   floor ratio = build time / md5sum time over the level files the build wrote
#     (targets for 128 blocks, 7-byte: <= 3 with one thread, <= 0.6 with all cores on >= 8);
#   scaling = time(1 thread) / time(all)  (target >= 0.6 x min(cores, 8));
#   memory: peak RSS <= largest level file written + 128 MiB;
#   normals peer: per-post time of the level-0 normal pass against gdaldem slope + aspect
#     on a grid of the same size (targets: >= 4x faster with one thread, 20x with all).
# Each time is the best of RUNS runs (default 3); outputs are removed before every run.
#   bench/builder/run.sh BUILD_DIR
set -euo pipefail

if [ $# -ne 1 ]; then
  echo "usage: bench/builder/run.sh BUILD_DIR" >&2
  exit 2
fi
BUILD=$(cd "$1" && pwd)
MAKE_THEATER=$BUILD/tools/make-theater
DRIVER=$BUILD/bench/builder/generate_bench
CORES=$(nproc)
. "$(dirname "$0")/../lib.sh"
bench_setup builder "$BUILD" "$MAKE_THEATER" "$DRIVER"

outputs() {  # the files a build writes
  local t=$1
  echo "$t"/terrain/theater.[lo][01345] "$t"/texture/farTiles.raw
}
clean() { rm -f $(outputs "$1"); }

# best_build THEATER THREADS -> "seconds rss_kb" of the fastest of RUNS builds
best_build() {
  local t=$1 threads=$2 best="" line
  for _ in $(seq "$RUNS"); do
    clean "$t"
    if [ "$threads" = all ]; then line=$(env -u THEATER_THREADS "$DRIVER" "$t")
    else line=$(THEATER_THREADS=$threads "$DRIVER" "$t"); fi
    if [ -z "$best" ] || awk "BEGIN { exit !(${line% *} < ${best% *}) }"; then best=$line; fi
  done
  echo "$best"
}

best_md5() {  # seconds of the fastest md5sum over the level files written
  local t=$1 best="" start end s
  for _ in $(seq "$RUNS"); do
    start=$(now); md5sum "$t"/terrain/theater.[lo][01345] >/dev/null; end=$(now)
    s=$(calc "$end - $start")
    if [ -z "$best" ] || awk "BEGIN { exit !($s < $best) }"; then best=$s; fi
  done
  echo "$best"
}

printf '%-10s %8s %8s %12s %9s %9s %8s %8s %8s %9s %s\n' theater "t1 (s)" "tall (s)" "bytes" \
  "rss1 MiB" "rssN MiB" "md5 (s)" "floor1" "floorN" scaling "memory"
declare -A RESULT
for blocks in 64 128; do
  for layout in 7 9; do
    t=$WORK/t${blocks}_$layout
    "$MAKE_THEATER" "$t" --blocks "$blocks" --layout "$layout" >/dev/null
    one=$(best_build "$t" 1)
    all=$(best_build "$t" all)
    bytes=$(cat $(outputs "$t") | wc -c)
    largest=$(stat -c %s "$t"/terrain/theater.l[01345] | sort -n | tail -1)
    md5=$(best_md5 "$t")
    t1=${one% *} tall=${all% *} rss1=${one#* } rssall=${all#* }
    rss_peak=$(( rss1 > rssall ? rss1 : rssall ))
    floor1=$(calc "$t1 / $md5") floorall=$(calc "$tall / $md5") scaling=$(calc "$t1 / $tall")
    memory=$(verdict "$rss_peak * 1024 <= $largest + 128 * 1048576")
    printf '%-10s %8.3f %8.3f %12d %9.1f %9.1f %8.3f %8s %8s %9s %s\n' "${blocks}b/${layout}" "$t1" "$tall" \
      "$bytes" "$(calc "$rss1 / 1024")" "$(calc "$rssall / 1024")" "$md5" "$floor1" "$floorall" "$scaling" "$memory"
    RESULT[$blocks.$layout]="$floor1 $floorall $scaling $memory"
    [ "$blocks.$layout" = 128.7 ] || clean "$t"
  done
done

echo
read -r floor1 floorall scaling _ <<<"${RESULT[128.7]}"
want_scaling=$(calc "0.6 * ($CORES < 8 ? $CORES : 8)")
echo "targets (128 blocks, 7-byte layout, $CORES cores):"
echo "  floor ratio, 1 thread:   $floor1 <= 3      $(verdict "$floor1 <= 3")"
if [ "$CORES" -ge 8 ]; then
  echo "  floor ratio, all cores:  $floorall <= 0.6    $(verdict "$floorall <= 0.6")"
else
  echo "  floor ratio, all cores:  $floorall (target needs >= 8 cores: not judged)"
fi
echo "  scaling:                 $scaling >= $want_scaling   $(verdict "$scaling >= $want_scaling")"
mem_all=PASS
for key in "${!RESULT[@]}"; do [ "${RESULT[$key]##* }" = PASS ] || mem_all=MISS; done
echo "  memory, every theater:   peak RSS <= largest level + 128 MiB   $mem_all"

# The Windows build beside this one: lodforge.exe under Wine and this build's lodforge, each
# timed as a whole program run (start-up included) on the 128-block 7-byte theater, best of
# RUNS. No target. THEATER_WIN64_BUILD names the Windows build (./run bench makes it).
best_program() {  # best_program THREADS DIR COMMAND... -> seconds of the fastest run on DIR
  local threads=$1 dir=$2 best="" start end s status
  shift 2
  for _ in $(seq "$RUNS"); do
    clean "$t"
    start=$(now)
    status=0
    if [ "$threads" = all ]; then env -u THEATER_THREADS THEATER_UI=console "$@" /auto "$dir" >"$WORK/run.log" 2>&1 || status=$?
    else THEATER_THREADS=$threads THEATER_UI=console "$@" /auto "$dir" >"$WORK/run.log" 2>&1 || status=$?; fi
    end=$(now)
    if [ "$status" -ne 0 ]; then
      echo "run.sh: $* /auto $dir failed (exit $status):" >&2
      cat "$WORK/run.log" >&2
      exit 1
    fi
    s=$(calc "$end - $start")
    if [ -z "$best" ] || awk "BEGIN { exit !($s < $best) }"; then best=$s; fi
  done
  echo "$best"
}
t=$WORK/t128_7
WIN_LODFORGE=${THEATER_WIN64_BUILD:-}/builder/app/lodforge.exe
echo
if [ -n "${THEATER_WIN64_BUILD:-}" ] && [ -f "$WIN_LODFORGE" ] && [ -n "${WINEPREFIX:-}" ]; then
  echo "lodforge, whole runs, 128b/7:      Linux   Windows (Wine)"
  wine_run=$(cd "$(dirname "$0")/../../tools" && pwd)/wine_run.sh
  # The Windows program gets the theater's Windows path (Z:\...), as a user would type it.
  win_dir=$("$wine_run" winepath -w "$t" | tr -d '\r')
  for threads in 1 all; do
    linux=$(best_program "$threads" "$t" "$BUILD/builder/app/lodforge") || exit 1
    windows=$(best_program "$threads" "$win_dir" "$wine_run" "$WIN_LODFORGE") || exit 1
    printf '  %-28s %8.3f s %8.3f s\n' "threads $threads" "$linux" "$windows"
  done
else
  echo "lodforge under Wine: no Windows build given (THEATER_WIN64_BUILD): not shown"
fi

# Normals peer: the level-0 normal pass of the 128-block 7-byte theater (8192 x 8192 posts).
t=$WORK/t128_7
level0=$t/terrain/theater.l0
side=8192
posts=$((side * side))
best_normals() {
  local threads=$1 best="" line
  for _ in $(seq "$RUNS"); do
    if [ "$threads" = all ]; then line=$(env -u THEATER_THREADS "$DRIVER" "$t" normals "$level0")
    else line=$(THEATER_THREADS=$threads "$DRIVER" "$t" normals "$level0"); fi
    if [ -z "$best" ] || awk "BEGIN { exit !(${line% *} < ${best% *}) }"; then best=$line; fi
  done
  echo "${best% *}"
}
n1=$(best_normals 1)
nall=$(best_normals all)
echo
if [ "$HAVE_GDAL" = 0 ]; then
  echo "normals peer: gdaldem not installed (Debian gdal-bin): not judged"
  exit 0
fi
grid=$WORK/grid.bil
"$DRIVER" "$t" grid "$level0" "$grid"
cat >"$WORK/grid.hdr" <<HDR
ENVI
samples = $side
lines = $side
bands = 1
header offset = 0
file type = ENVI Standard
data type = 2
interleave = bsq
byte order = 0
HDR
clean "$t"
gdal_best=""
for _ in $(seq "$RUNS"); do
  start=$(now)
  gdaldem slope -q -of ENVI "$grid" "$WORK/slope.bil" >/dev/null
  gdaldem aspect -q -of ENVI "$grid" "$WORK/aspect.bil" >/dev/null
  end=$(now)
  s=$(calc "$end - $start")
  if [ -z "$gdal_best" ] || awk "BEGIN { exit !($s < $gdal_best) }"; then gdal_best=$s; fi
done
per() { calc "$1 * 1e9 / $posts"; }
speed1=$(calc "$gdal_best / $n1") speedall=$(calc "$gdal_best / $nall")
echo "normals peer ($side x $side posts, ns per post):"
echo "  gdaldem slope + aspect:  $(per "$gdal_best")"
echo "  normal pass, 1 thread:   $(per "$n1")   ${speed1}x faster  (>= 4)   $(verdict "$speed1 >= 4")"
echo "  normal pass, all cores:  $(per "$nall")   ${speedall}x faster  (>= 20)  $(verdict "$speedall >= 20")"
