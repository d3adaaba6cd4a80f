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
exec /usr/lib/wine/wine64 "$@"
