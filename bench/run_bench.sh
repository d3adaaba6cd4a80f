#!/usr/bin/env bash
# Runs every benchmark group (bench/<group>/run.sh BUILD_DIR) in name order; each group
# prints its own table. Exits non-zero when any group fails.
#   bench/run_bench.sh BUILD_DIR
set -uo pipefail

if [ $# -ne 1 ]; then
  echo "usage: bench/run_bench.sh BUILD_DIR" >&2
  exit 2
fi
BUILD=$(cd "$1" 2>/dev/null && pwd) || { echo "run_bench: no build directory $1" >&2; exit 2; }
HERE=$(cd "$(dirname "$0")" && pwd)

shopt -s nullglob
found=("$HERE"/*/run.sh)
if [ ${#found[@]} -eq 0 ]; then
  echo "no benchmark groups yet (bench/<group>/run.sh)"
  exit 0
fi
groups=()
while IFS= read -r script; do groups+=("$script"); done < <(printf '%s\n' "${found[@]}" | LC_ALL=C sort)

failed=()
for script in "${groups[@]}"; do
  group=$(basename "$(dirname "$script")")
  echo "== $group"
  if ! bash "$script" "$BUILD"; then
    echo "run_bench: group $group failed" >&2
    failed+=("$group")
  fi
  echo
done
if [ ${#failed[@]} -ne 0 ]; then
  echo "failed groups: ${failed[*]}" >&2
  exit 1
fi
