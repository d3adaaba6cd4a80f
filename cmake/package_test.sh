#!/usr/bin/env bash
# The Debian package of a build: its control fields (dependencies from dpkg-shlibdeps),
# then its files unpacked with dpkg -x into a scratch root and checked as an installed
# tree under usr/ (installed_tree_check.sh).
#   package_test.sh CPACK BUILD_DIR WITH_DESKTOP LODFORGE MESHMEND ROSTERFIX THEATERSCOPE
set -uo pipefail
cpack=$1 build=$2; shift 2
for tool in dpkg-deb dpkg-shlibdeps file; do
  command -v "$tool" > /dev/null || { echo "FAIL: $tool is missing (./run deps installs it)"; exit 1; }
done
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
"$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/out" > "$scratch/cpack.log" 2>&1 ||
  { cat "$scratch/cpack.log"; echo "FAIL: cpack -G DEB in $build"; exit 1; }
debs=("$scratch"/out/*.deb)
[[ ${#debs[@]} == 1 && -f ${debs[0]} ]] || { echo "FAIL: cpack made no one .deb: ${debs[*]}"; exit 1; }
deb=${debs[0]}

failures=0
field() { dpkg-deb -f "$deb" "$1"; }
[[ $(field Package) == theater-tools ]] || { echo "FAIL: package name $(field Package)"; failures=1; }
[[ -n $(field Maintainer) ]] || { echo "FAIL: no Maintainer field"; failures=1; }
[[ -n $(field Description) ]] || { echo "FAIL: no Description field"; failures=1; }
# dpkg-shlibdeps names the C library's package for any program linked with it.
field Depends | grep -qE '(^|, )libc6( |,|$)' || { echo "FAIL: Depends lacks libc6: $(field Depends)"; failures=1; }

dpkg -x "$deb" "$scratch/root" || { echo "FAIL: dpkg -x $deb"; exit 1; }
outside=$(cd "$scratch/root" && find . -mindepth 1 -maxdepth 1 ! -name usr)
[[ -z $outside ]] || { echo "FAIL: the package installs outside /usr: $outside"; failures=1; }
bash "$(dirname "$0")/installed_tree_check.sh" "$scratch/root/usr" "$@" || failures=1
exit "$failures"
