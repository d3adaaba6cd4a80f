#!/usr/bin/env bash
# `cmake --install` into a scratch prefix lays out the installed tree (installed_tree_check.sh).
#   install_test.sh CMAKE BUILD_DIR WITH_DESKTOP LODFORGE MESHMEND ROSTERFIX THEATERSCOPE
set -uo pipefail
cmake=$1 build=$2; shift 2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
"$cmake" --install "$build" --prefix "$scratch/prefix" > "$scratch/install.log" 2>&1 ||
  { cat "$scratch/install.log"; echo "FAIL: cmake --install $build"; exit 1; }
exec bash "$(dirname "$0")/installed_tree_check.sh" "$scratch/prefix" "$@"
