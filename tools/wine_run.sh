#!/usr/bin/env bash
# Starts a Windows executable under Wine's 64-bit loader, quietly: the emulator of the
# Windows build's tests. WINEPREFIX must name a prefix the caller made (./run windows
# makes a scratch one); one is never guessed, so no test touches a user's own prefix.
set -euo pipefail
if [ -z "${WINEPREFIX:-}" ]; then
  echo "wine_run.sh: WINEPREFIX is not set; run the Windows tests through ./run windows" >&2
  exit 125
fi
export WINEDEBUG=${WINEDEBUG:--all}

# ctest asks each test executable for its list of tests before it runs any, and one failed
# listing stops the whole run. Wine now and then ends a program at once without a word
# (seen in a few of many full runs), and a test executable always lists something: a
# listing that ends with nothing written never started, and is asked for once more.
listing=false
for word in "$@"; do
  [ "$word" = --gtest_list_tests ] && listing=true
done
if "$listing"; then
  status=0
  list=$(/usr/lib/wine/wine64 "$@") || status=$?
  if [ "$status" != 0 ] && [ -z "$list" ]; then
    echo "wine_run.sh: $1 ended with $status without listing its tests; starting it again" >&2
    status=0
    list=$(/usr/lib/wine/wine64 "$@") || status=$?
  fi
  [ -z "$list" ] || printf '%s\n' "$list"
  exit "$status"
fi
exec /usr/lib/wine/wine64 "$@"
