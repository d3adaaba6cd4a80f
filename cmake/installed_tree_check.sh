#!/usr/bin/env bash
# Checks an installed tree: exactly the files an installation lays out, each program's
# --help from there (exit 0, the same text as the build's program), man pages that render
# without warnings and document every option the program's --help names, bash completion
# that registers itself, and lodforge's menu entry.
#   installed_tree_check.sh PREFIX WITH_DESKTOP LODFORGE MESHMEND ROSTERFIX THEATERSCOPE
# PREFIX is the installation prefix (the root of `cmake --install --prefix`, or usr/ of a
# package's tree); WITH_DESKTOP 1 when the build has the Qt dialog; the last four are
# the build's own programs, whose --help the installed ones must print.
set -uo pipefail
prefix=$1 with_desktop=$2
declare -A built=([lodforge]=$3 [meshmend]=$4 [rosterfix]=$5 [theaterscope]=$6)
programs=(lodforge meshmend rosterfix theaterscope)
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
need() { command -v "$1" > /dev/null || { echo "FAIL: $1 is missing (./run deps installs $2)"; exit 1; }; }
need man man-db
need desktop-file-validate desktop-file-utils

# The layout: these files and no others (no test tools, no make-theater).
expected=()
for program in "${programs[@]}"; do
  expected+=("bin/$program" "share/man/man1/$program.1" "share/bash-completion/completions/$program")
done
[[ $with_desktop == 1 ]] && expected+=("share/applications/lodforge.desktop")
want=$(printf '%s\n' "${expected[@]}" | LC_ALL=C sort)
have=$(cd "$prefix" && find . \( -type f -o -type l \) | sed 's|^\./||' | LC_ALL=C sort)
if [[ $have != "$want" ]]; then
  fail "the files under $prefix differ from the layout"
  diff <(echo "$want") <(echo "$have") | sed -n 's/^</  missing: /p; s/^>/  not expected: /p'
fi
for program in "${programs[@]}"; do
  [[ -x $prefix/bin/$program ]] || fail "$prefix/bin/$program is not executable"
done

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# Words each page must show in one of its sections, beyond the options of --help.
declare -A exit_codes=([lodforge]="0 1 2 130 143" [meshmend]="0 1 2 130 143" [rosterfix]="0 1"
  [theaterscope]="0 1 2")
declare -A environment=([lodforge]="THEATER_UI THEATER_THREADS WINEPREFIX DISPLAY WAYLAND_DISPLAY COLUMNS"
  [meshmend]="THEATER_UI THEATER_THREADS WINEPREFIX DISPLAY WAYLAND_DISPLAY COLUMNS" [rosterfix]="WINEPREFIX"
  [theaterscope]="")
sections=(NAME SYNOPSIS DESCRIPTION OPTIONS ENVIRONMENT "EXIT STATUS" FILES EXAMPLES)

section() {  # section PAGE_TEXT NAME: the lines of one section of a rendered page
  awk -v name="$2" '/^[A-Z]/ { inside = ($0 == name); next } inside' <<< "$1"
}

has_word() {  # has_word TEXT WORD: WORD stands in TEXT as a word of its own
  grep -qF -- "$2" <<< "$1" || return 1
  local escaped
  escaped=$(sed 's/[][\.*^$?+(){}|]/\\&/g' <<< "$2")
  grep -qE -- "(^|[^A-Za-z0-9_-])$escaped([^A-Za-z0-9_-]|$)" <<< "$1"
}

for program in "${programs[@]}"; do
  # --help from the installed tree: exit 0 and the build's own usage text.
  THEATER_UI=console "$prefix/bin/$program" --help > "$scratch/help" 2> "$scratch/help.err"
  rc=$?
  [[ $rc == 0 ]] || fail "$program --help from $prefix exits with $rc: $(cat "$scratch/help.err")"
  THEATER_UI=console "${built[$program]}" --help > "$scratch/help.built" 2> /dev/null
  cmp -s "$scratch/help" "$scratch/help.built" || fail "$program --help from $prefix differs from the build's"
  head -n 1 "$scratch/help" | grep -qiE "^usage: $program( |$)" || fail "$program --help prints no usage line"

  page=$prefix/share/man/man1/$program.1
  [[ -f $page ]] || continue
  # groff's default warnings, then every warning it has, in an ASCII rendering too.
  warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 > /dev/null
    LC_ALL=C MANWIDTH=80 man --warnings=w -l "$page" 2>&1 > /dev/null)
  [[ -z $warnings ]] || fail "man reports on $page: $warnings"
  text=$(LC_ALL=C MANWIDTH=80 man -l "$page" 2> /dev/null | col -b)
  for name in "${sections[@]}"; do
    grep -qx -- "$name" <<< "$text" || fail "$page has no section $name"
  done
  section "$text" NAME | grep -qE "^ +$program - " || fail "$page does not name $program in its NAME line"
  # Every option its --help names (a word after a blank or bracket starting with -, -- or /).
  options=$(grep -oE "(^|[][ (,])(--|-|/)[a-z][a-z0-9-]*" "$scratch/help" | sed 's/^[][ (,]//' | LC_ALL=C sort -u)
  [[ -n $options ]] || fail "no option found in $program --help"
  for option in $options; do
    has_word "$text" "$option" || fail "$page does not document $option, which $program --help names"
  done
  for code in ${exit_codes[$program]}; do
    section "$text" "EXIT STATUS" | grep -qE "^ +$code([ ,]|$)" || fail "$page gives no exit status $code"
  done
  for variable in ${environment[$program]}; do
    has_word "$(section "$text" ENVIRONMENT)" "$variable" || fail "$page does not list $variable"
  done
done

# meshmend's page shows both forms: each subcommand, and each directive of the simulator's.
text=$(LC_ALL=C MANWIDTH=80 man -l "$prefix/share/man/man1/meshmend.1" 2> /dev/null | col -b)
for word in normals replace update elev elevsave --level --levels --min --max --lat --lon --resampling --theater \
  --name --later-edition; do
  has_word "$(section "$text" SYNOPSIS)$(section "$text" COMMANDS)$(section "$text" OPTIONS)" "$word" ||
    fail "meshmend.1 does not document the subcommand form's $word"
done
for word in "~Replace" "~Update" "~Elev" "~ElevSave" "@NAME" '$TW'; do
  grep -qF -- "$word" <<< "$(section "$text" "THE SIMULATOR'S FORM")" ||
    fail "meshmend.1 does not document the simulator's form's $word"
done
grep -qF -- "~/" <<< "$(section "$text" "THE SIMULATOR'S FORM")" ||
  fail "meshmend.1 does not warn about the shell's ~/ in the simulator's form"

# Completion: each file loads in bash and registers its program.
for program in "${programs[@]}"; do
  file=$prefix/share/bash-completion/completions/$program
  [[ -f $file ]] || continue
  bash -c 'source "$1" && complete -p "$2"' _ "$file" "$program" > /dev/null 2>&1 ||
    fail "$file registers no completion for $program"
done

# The menu entry: valid, without a terminal, starting the installed lodforge without /auto.
entry=$prefix/share/applications/lodforge.desktop
if [[ $with_desktop == 1 && -f $entry ]]; then
  report=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate refuses $entry: $report"
  [[ -z $report ]] || fail "desktop-file-validate reports on $entry: $report"
  grep -qx 'Terminal=false' "$entry" || fail "$entry does not say Terminal=false"
  exec_line=$(sed -n 's/^Exec=//p' "$entry")
  [[ ${exec_line%% *} == lodforge ]] || fail "$entry does not start lodforge: Exec=$exec_line"
  [[ ${exec_line,,} != *auto* ]] || fail "$entry starts lodforge with /auto: Exec=$exec_line"
fi

if ((failures > 0)); then
  echo "$failures check(s) of $prefix failed"
  exit 1
fi
echo "installed tree $prefix: every file in place"
