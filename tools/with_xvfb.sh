#!/usr/bin/env bash
# Runs a command (the Windows build's ctest) with DISPLAY naming an Xvfb of its own, started
# for it and ended when it ends: under Wine a window needs an X server, and the window tests
# must neither need the user's display nor draw on it. The whole run gets the one server:
# every program of a Wine prefix's session draws through the display its desktop found
# when the first of them started, so all of them must see the same DISPLAY. Xvfb picks a
# free display number itself (-displayfd), so runs side by side do not meet. Without Xvfb
# the command runs with no DISPLAY, and the cases that show windows skip, saying why.
set -uo pipefail
if ! command -v Xvfb >/dev/null 2>&1; then
  echo "with_xvfb.sh: no Xvfb (Debian's xvfb); the window cases skip" >&2
  env -u DISPLAY "$@"
  exit $?
fi
dir=$(mktemp -d "${TMPDIR:-/tmp}/with-xvfb.XXXXXX")
Xvfb -displayfd 3 -nolisten tcp -screen 0 1920x1200x24 3>"$dir/display" >"$dir/log" 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null; wait "$server" 2>/dev/null; rm -rf "$dir"' EXIT
# The number is written once the server takes connections.
for _ in $(seq 200); do
  [ -s "$dir/display" ] && break
  kill -0 "$server" 2>/dev/null || break
  sleep 0.05
done
if [ ! -s "$dir/display" ]; then
  echo "with_xvfb.sh: Xvfb did not start; the window cases skip:" >&2
  cat "$dir/log" >&2
  env -u DISPLAY "$@"
  exit $?
fi
DISPLAY=":$(tr -d '[:space:]' <"$dir/display")" "$@"
