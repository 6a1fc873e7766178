#!/usr/bin/env bash
# Runs a Windows test program under wine on a display of its own.
#   run_under_wine.sh --boot PREFIX          makes a fresh wine prefix (once per test run)
#   run_under_wine.sh PREFIX PROGRAM [ARGS]  runs PROGRAM in that prefix under a private Xvfb
set -euo pipefail

export WINEDEBUG=-all
# No prompts to install Mono or Gecko: nothing here needs .NET or an HTML engine.
export WINEDLLOVERRIDES="mscoree,mshtml="

if [ "${1:-}" = "--boot" ]; then
  export WINEPREFIX="$2"
  rm -rf "$WINEPREFIX"
  mkdir -p "$(dirname "$WINEPREFIX")"
  start=$(date +%s)
  wine wineboot --init >/dev/null 2>&1
  wineserver -w
  echo "wine prefix ready in $(( $(date +%s) - start )) s: $WINEPREFIX"
  exit 0
fi

export WINEPREFIX="$1"
shift
if [ ! -d "$WINEPREFIX/drive_c" ]; then
  echo "no wine prefix at $WINEPREFIX (the WinePrefix test makes it)" >&2
  exit 1
fi

# A display of our own: Xvfb picks a free number and tells it on the descriptor.
exec {displayfd}<> <(:)
Xvfb -displayfd "$displayfd" -screen 0 2560x1600x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
trap 'kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true' EXIT
display=""
for _ in $(seq 1 100); do
  if read -r -t 0.1 display <&"$displayfd" && [ -n "$display" ]; then
    break
  fi
done
if [ -z "$display" ]; then
  echo "Xvfb did not start" >&2
  exit 1
fi
export DISPLAY=":$display"

status=0
wine "$@" || status=$?
exit "$status"
