# Shared by the benchmark groups' run.sh: sourced, never run.
#   bench_setup NAME BUILD_DIR TOOL...   checks the tools, sets BUILD, RUNS, HAVE_GDAL and
#                                        WORK (a scratch directory removed on exit)

bench_setup() {
  local name=$1 tool
  BUILD=$2
  shift 2
  for tool in "$@"; do
    [ -x "$tool" ] || { echo "run.sh: $tool is missing (build the bench targets first)" >&2; exit 1; }
  done
  RUNS=${RUNS:-3}
  HAVE_GDAL=1
  command -v gdaldem >/dev/null || HAVE_GDAL=0
  WORK=$(mktemp -d "${TMPDIR:-/tmp}/$name-bench.XXXXXX")
  trap 'rm -rf "$WORK"' EXIT
}

now() { echo "${EPOCHREALTIME/,/.}"; }
calc() { awk "BEGIN { printf \"%.3f\", $1 }"; }
verdict() { awk "BEGIN { print ($1) ? \"PASS\" : \"MISS\" }"; }
