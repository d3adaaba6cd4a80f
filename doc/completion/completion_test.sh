#!/usr/bin/env bash
# The bash completion of the three programs, run as bash runs it: COMP_WORDS and COMP_CWORD
# set, the completion function called, its COMPREPLY compared with what is expected.
#   completion_test.sh COMPLETION_DIR
# A case is "words of the line" and "the replies, sorted, blank-separated". The words are
# split at blanks; a line that ends in a blank completes an empty word. "=" between an
# option and its value stands alone, as bash's word breaks make it.
set -uo pipefail
dir=$(cd "$1" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch" || exit 1
mkdir -p maps terrain korea/terrain
touch maps/area.ded maps/hires.BMP maps/notes.txt maps/srtm.tif maps/n35e124.hgt saved.dat theater.l2 theater.o2

for program in lodforge meshmend rosterfix theaterscope; do
  # shellcheck source=/dev/null
  source "$dir/$program" || { echo "FAIL: $dir/$program does not load"; exit 1; }
  complete -p "$program" > /dev/null 2>&1 || { echo "FAIL: $dir/$program registers no completion"; exit 1; }
done

failures=0
check() {  # check "LINE" "EXPECTED"
  local line=$1 expected=$2
  read -r -a COMP_WORDS <<< "$line"
  [[ $line == *' ' ]] && COMP_WORDS+=("")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  local function
  function=$(complete -p "${COMP_WORDS[0]}" | sed -n 's/.*-F \([^ ]*\) .*/\1/p')
  COMPREPLY=()
  "$function" "${COMP_WORDS[0]}" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]:-}"
  local got
  got=$(printf '%s\n' "${COMPREPLY[@]}" | sed '/^$/d' | LC_ALL=C sort | paste -sd ' ')
  if [[ $got != "$expected" ]]; then
    echo "FAIL: '$line'"
    echo "  expected: '$expected'"
    echo "  got:      '$got'"
    failures=$((failures + 1))
  fi
}

# meshmend: the subcommand words, their options and values, and their operands.
check "meshmend " "--help --version -h elev elevsave normals replace update"
check "meshmend e" "elev elevsave"
check "meshmend elevs" "elevsave"
check "meshmend ~Elev=2" ""
check "meshmend normals -" "-- --help --later-edition --name --theater -h"
check "meshmend normals " ""
check "meshmend replace --" "-- --help --later-edition --level --name --theater"
check "meshmend update --l" "--later-edition"
check "meshmend elev --l" "--lat --later-edition --level --levels --lon"
check "meshmend elevsave --m" "--max --min"
check "meshmend elev --level " "0 1 2 3 4 5"
check "meshmend elev --levels 0-" "0-0 0-1 0-2 0-3 0-4 0-5"
check "meshmend replace --level =" "0 1 2 3 4 5"
check "meshmend replace --level = 4" "4"
check "meshmend elev --levels=0-3" "--levels=0-3"
check "meshmend elev --min " ""
check "meshmend normals --theater k" "korea"
check "meshmend normals --theater = k" "korea"
check "meshmend normals --theater=k" "--theater=korea"
check "meshmend elev --level 2 " "korea maps terrain"
check "meshmend elev --level 2 maps/" "maps/area.ded maps/hires.BMP maps/n35e124.hgt maps/srtm.tif"
check "meshmend elev --level = 2 --min 10 maps/a" "maps/area.ded"
check "meshmend elev --level 2 maps/n" "maps/n35e124.hgt"
check "meshmend elev --level 2 maps/no" "maps/notes.txt"
check "meshmend elev --level 2 maps/area.ded " ""
check "meshmend elevsave --level 0 maps/hires.BMP s" "saved.dat"
check "meshmend elevsave --level 0 maps/hires.BMP saved.dat " ""
check "meshmend update s" "saved.dat"
check "meshmend update --theater korea s" "saved.dat"
check "meshmend update saved.dat " ""
check "meshmend replace --level 2 th" "theater.l2 theater.o2"
check "meshmend update -- -" ""
check "meshmend elev --name korea --level 2 --" "-- --help --lat --later-edition --level --levels --lon --max --min --name --resampling --theater"
check "meshmend elev --resampling " "average bilinear cubic near"
check "meshmend elevsave --resampling=c" "--resampling=cubic"
check "meshmend elev --level 2 --resampling near maps/s" "maps/srtm.tif"

# lodforge: options after "/" or "-", and one theater directory.
check "lodforge /au" "/auto"
check "lodforge /l0" "/l01only"
check "lodforge /l3" "/l3only"
check "lodforge $scratch/k" "$scratch/korea"
check "lodforge /auto $scratch/korea /l" "/l01only /l3only"
check "lodforge -a" "-auto"
check "lodforge --" "--help --version"
check "lodforge k" "korea"
check "lodforge /auto k" "korea"
check "lodforge korea " "/auto /help /l01only /l3only /version"
check "lodforge korea k" ""

# rosterfix: the edition in any case, then the sign.
check "rosterfix " "TS V4"
check "rosterfix t" "TS"
check "rosterfix --" "--help --version"
check "rosterfix ts " "+ -"
check "rosterfix V4 -" "-"
check "rosterfix XX " ""
check "rosterfix TS + My" ""

# theaterscope: the command, then its options and one theater directory.
check "theaterscope " "check export info render"
check "theaterscope i" "info"
check "theaterscope --" "--help --version"
check "theaterscope info --" "--help --json"
check "theaterscope check --" "--help"
check "theaterscope info k" "korea"
check "theaterscope info --json k" "korea"
check "theaterscope check korea " ""
check "theaterscope render --" "--far-tiles --level --scale --view"
check "theaterscope render korea --view " "elevation hillshade normals texture"
check "theaterscope export korea --level " "0 1 2 3 4 5"
check "theaterscope export --" "--level --metres"
check "theaterscope frob " ""

if ((failures > 0)); then
  echo "$failures completion case(s) failed"
  exit 1
fi
echo "completion: every case completes as expected"
